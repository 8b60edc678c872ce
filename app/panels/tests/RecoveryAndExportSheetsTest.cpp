/*
 * Drives the recovery and export sheets through their own widgets and checks what reaches the
 * model, the disk or a recorder. The recovery tests write copies into a temporary data home, open
 * the sheet and press buttons in its rows. The export tests set format, quality and size, then
 * press an export button. That press closes the sheet at once but queues the export, so these
 * tests run the event loop before they look for a result. Tests that compare formatted text set
 * the default locale first and put the system's back at the end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/kit/ChromeButton.h"
#include "app/kit/SegmentedControl.h"
#include "app/kit/SliderRow.h"
#include "app/model/tests/ModelTestSupport.h"
#include "app/model/tests/RecoveryTestSupport.h"
#include "app/panels/ExportSheet.h"
#include "app/panels/RecoverySheet.h"
#include "app/panels/tests/PanelTestSupport.h"
#include "app/panels/tests/SheetTestSupport.h"

namespace lumatel {
namespace {

using namespace std::chrono;
using sheettest::moveTo;
using sheettest::Opened;

// A fixed moment, 9:30 UTC, so the order of the copies depends on the offsets the tests add and
// not on the clock.
const DocSession::Date kMorning = sys_days(2026y / March / 1) + hours(9) + minutes(30);

// Members are built in this order and destroyed in reverse: the data home and the recovery folder
// are ready before the model exists and stay until it is gone.
struct RecoverySheetTest : ::testing::Test {
  DataHome data;
  RecoveryFolder folder;
  ModelFixture f;

  // A copy of a picture that is not open, written at the date.
  DocSessionPtr copyOf(const std::string& name, DocSession::Date date, int width = 30,
                       int height = 20) {
    // The session is handed to the recovery writer but not to the model, so the model's list of
    // sessions stays empty until a test opens the copy. The returned session lets a test compare
    // ids afterwards.
    auto document = std::make_shared<LumatelDocument>(width, height, 72, OmbrelColor::white);
    auto session = std::make_shared<DocSession>(document, name, std::nullopt);
    Recovery::write(*session, true, date);
    return session;
  }
  // Reads the labels in the order the sheet holds its rows, so one comparison checks both which
  // copies are listed and how they are sorted.
  static std::vector<std::string> names(const RecoverySheet& sheet) {
    std::vector<std::string> out;
    for (QWidget* row : sheet.rows()) {
      out.push_back(row->findChild<QLabel*>("name")->text().toStdString());
    }
    return out;
  }
  // Buttons are found by object name inside the given row, so "open" acts on that row's copy even
  // when several rows are shown.
  static void press(QWidget* row, const char* button) {
    paneltest::click(*row->findChild<ChromeButton*>(button));
  }
};

TEST_F(RecoverySheetTest, ListsTheCopiesNewestFirstWithTheirDetailsWhenShown) {
  // The details line holds a short date, whose form depends on the locale; pinning it makes the
  // text the same on every machine.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  copyOf("Earlier", kMorning, 1600, 1000);
  copyOf("Later", kMorning + minutes(5));
  Opened<RecoverySheet> sheet(f.model, Sheet::of(Sheet::Kind::recovery));
  EXPECT_TRUE(sheet.view->rows().empty()) << "read when shown";
  sheet.host->show();
  EXPECT_EQ(names(*sheet.view), (std::vector<std::string>{"Later", "Earlier"}));
  EXPECT_FALSE(sheet.view->emptyNote()->isVisibleTo(sheet.view));
  // The expected date goes through the same locale and local time zone as the sheet's own, so the
  // test does not depend on where it runs.
  const QString when = QLocale().toString(
      QDateTime::fromSecsSinceEpoch(duration_cast<seconds>(kMorning.time_since_epoch()).count()),
      QLocale::ShortFormat);
  // Row 1 is "Earlier", because "Later" was written five minutes after it and comes first.
  EXPECT_EQ(sheet.view->rows()[1]->findChild<QLabel*>("details")->text(),
            QString::fromUtf8("1600 \u00d7 1000 \u00b7 1 layer \u00b7 ") + when);
  EXPECT_NE(sheet.view->rows()[1]->findChild<QLabel*>("thumbnail"), nullptr);
  // Built by hand to reach two details the written copies don't: a width of five digits, shown
  // without a grouping comma even in the US locale, and the plural "3 layers".
  Recovery::Info three{"Three", std::nullopt, kMorning, 12345, 1000, 3};
  EXPECT_TRUE(RecoverySheet::detailsLine(three).startsWith(
      QString::fromUtf8("12345 \u00d7 1000 \u00b7 3 layers \u00b7 ")));
  QLocale::setDefault(QLocale::system());
}

TEST_F(RecoverySheetTest, OpenAddsThePictureAndDropsItsRowWhileTheSheetStaysOpen) {
  const DocSessionPtr first = copyOf("First", kMorning);
  copyOf("Second", kMorning + minutes(1));
  f.model.setSheet(Sheet::of(Sheet::Kind::recovery));
  // The last argument shows the sheet straight away, which is what fills the rows; without it the
  // list would still be empty here.
  Opened<RecoverySheet> sheet(f.model, *f.model.sheet(), true);
  ASSERT_EQ(sheet.view->rows().size(), 2u);
  // The newest copy is on top, so the second row is "First". The test opens that one to show that
  // the row pressed decides the picture, not the row's place at the top.
  press(sheet.view->rows()[1], "open");
  ASSERT_EQ(f.model.sessions().size(), 1u);
  // The opened session keeps the id of the copy. That id is how the two can be matched, and the
  // last part of the test relies on open pictures being left out of the list.
  EXPECT_EQ(f.model.sessions()[0]->id(), first->id());
  EXPECT_EQ(f.model.currentID(), first->id());
  EXPECT_EQ(names(*sheet.view), std::vector<std::string>{"Second"});
  EXPECT_EQ(f.model.sheet(), Sheet::of(Sheet::Kind::recovery));
  press(sheet.view->rows()[0], "open");
  EXPECT_EQ(f.model.sessions().size(), 2u);
  EXPECT_TRUE(sheet.view->rows().empty());
  EXPECT_TRUE(sheet.view->emptyNote()->isVisibleTo(sheet.view));
  // A copy whose picture is open is not offered again.
  Opened<RecoverySheet> again(f.model, *f.model.sheet(), true);
  EXPECT_TRUE(again.view->rows().empty());
}

TEST_F(RecoverySheetTest, TrashMovesTheCopyToTheTrashAndDropsItsRow) {
  const DocSessionPtr copy = copyOf("Old", kMorning);
  Opened<RecoverySheet> sheet(f.model, Sheet::of(Sheet::Kind::recovery), true);
  ASSERT_EQ(sheet.view->rows().size(), 1u);
  press(sheet.view->rows()[0], "trash");
  EXPECT_TRUE(sheet.view->rows().empty());
  EXPECT_TRUE(sheet.view->emptyNote()->isVisibleTo(sheet.view));
  // A copy is two files sharing the id as their name, the picture and its details. Both have to
  // move, or one half would stay behind in the recovery folder.
  const std::string id = copy->id().string();
  EXPECT_TRUE(std::filesystem::exists(data.trash() / (id + ".lumatel")));
  EXPECT_TRUE(std::filesystem::exists(data.trash() / (id + ".json")));
  EXPECT_TRUE(f.model.sessions().empty());
}

TEST_F(RecoverySheetTest, ADamagedCopyIsListedWithoutItsPictureAndStaysWhenOpenFails) {
  const Uuid id = Uuid::random();
  // Writes the pair by hand: readable details beside a picture file that can't be decoded. The row
  // takes its name from the details, so the copy is still listed, just without a thumbnail.
  writeText(Recovery::fileURL(id), "not a picture");
  writeText(Recovery::infoURL(id),
            Recovery::Info{"Broken", std::nullopt, kMorning, 30, 20, 1}.encoded());
  Opened<RecoverySheet> sheet(f.model, Sheet::of(Sheet::Kind::recovery), true);
  ASSERT_EQ(names(*sheet.view), std::vector<std::string>{"Broken"});
  EXPECT_EQ(sheet.view->rows()[0]->findChild<QLabel*>("thumbnail"), nullptr);
  press(sheet.view->rows()[0], "open");
  EXPECT_TRUE(f.model.sessions().empty());
  // The failed open adds no session and keeps the row, so the user can still try again or move the
  // copy to the trash.
  EXPECT_EQ(names(*sheet.view), std::vector<std::string>{"Broken"});
}

TEST_F(RecoverySheetTest, AnEmptyFolderSaysSoAndEveryWayOutCloses) {
  using Way = void (*)(Opened<RecoverySheet>&);
  // The lambdas capture nothing, so they convert to plain function pointers and fit in one array.
  const Way ways[] = {[](Opened<RecoverySheet>& s) { paneltest::click(*s.view->closeButton()); },
                      [](Opened<RecoverySheet>& s) { s.enter(); },
                      [](Opened<RecoverySheet>& s) { s.escape(); }};
  for (const Way way : ways) {
    // Set again on each pass, because the way out tried in the pass before cleared it.
    f.model.setSheet(Sheet::of(Sheet::Kind::recovery));
    Opened<RecoverySheet> sheet(f.model, *f.model.sheet(), true);
    EXPECT_TRUE(sheet.view->emptyNote()->isVisibleTo(sheet.view));
    EXPECT_EQ(sheet.view->emptyNote()->text(), "Nothing to recover.");
    // The list keeps its height of 220 even with no rows, so the sheet does not shrink around the
    // note.
    EXPECT_EQ(sheet.view->scrollArea()->height(), 220);
    way(sheet);
    EXPECT_EQ(f.model.sheet(), std::nullopt);
  }
}

// The exports the sheet hands on, as they arrive.
struct ExportRecorder {
  std::vector<PhotoExportOptions> pictures;
  int layered = 0;
  // Both callbacks hold a pointer to this recorder, and they run from the event loop after the
  // sheet is gone. The recorder must therefore outlive the sheet and the events still waiting.
  ExportCalls calls() {
    return {[this](const PhotoExportOptions& o) { pictures.push_back(o); }, [this] { ++layered; }};
  }
};

// Clicks the segment whose index equals the format's enum value, so the order of the segments has
// to match the order of the enum.
void choose(ExportSheet& sheet, PhotoExportFormat format) {
  SegmentedControl& picker = *sheet.formatPicker();
  kittest::clickAt(picker, picker.segmentRect(static_cast<int>(format)).center());
}

TEST(ExportSheetTest, TheOutputLineFollowsTheFormatAndTheSize) {
  struct Case {
    int width, height;
    PhotoExportFormat format;
    double percent;
    const char* output;
  };
  // Half sizes round up: 15 × 9 at 50% is 7.5 × 4.5 and gives 8 × 5. At 5%, 10 × 10 is 0.5 each
  // way and gives 1 × 1, so the output doesn't fall to zero pixels.
  const Case cases[] = {
      {3000, 2000, PhotoExportFormat::jpeg, 100,
       "Output: 3000 \u00d7 2000 pixels \u00b7 transparent areas become white"},
      {15, 9, PhotoExportFormat::png, 50, "Output: 8 \u00d7 5 pixels \u00b7 keeps transparency"},
      {10, 10, PhotoExportFormat::tiff, 5, "Output: 1 \u00d7 1 pixels \u00b7 keeps transparency"},
      {3000, 2000, PhotoExportFormat::heic, 200,
       "Output: 6000 \u00d7 4000 pixels \u00b7 keeps transparency"},
  };
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    ModelFixture f;
    f.openSession("Photo", c.width, c.height);
    ExportSheet sheet(f.model);
    choose(sheet, c.format);
    moveTo(*sheet.sizeRow(), c.percent);
    EXPECT_EQ(sheet.outputLine()->text(), QString::fromUtf8(c.output));
    EXPECT_TRUE(sheet.outputLine()->isVisibleTo(&sheet));
  }
  QLocale::setDefault(QLocale::system());
  // No picture: no output line.
  ModelFixture f;
  ExportSheet sheet(f.model);
  // The sheet can be built without a picture; it hides the line, having no size to work out.
  EXPECT_FALSE(sheet.outputLine()->isVisibleTo(&sheet));
}

TEST(ExportSheetTest, QualityShowsForLossyFormatsAndSurvivesAFormatChange) {
  ModelFixture f;
  f.openSession("Photo", 30, 20);
  ExportSheet sheet(f.model);
  EXPECT_EQ(sheet.formatPicker()->selectedIndex(), 0);
  EXPECT_EQ(sheet.qualityRow()->valueText(), "90%");
  EXPECT_EQ(sheet.sizeRow()->valueText(), "100%");
  EXPECT_TRUE(sheet.qualityRow()->isVisibleTo(&sheet));
  moveTo(*sheet.qualityRow(), 70);
  moveTo(*sheet.sizeRow(), 150);
  struct Step {
    PhotoExportFormat format;
    bool quality;
  };
  // Goes through two formats without a quality setting before returning to two that have one. The
  // options are read at each stop, so a value lost while its row is hidden would show at once.
  for (const Step s : {Step{PhotoExportFormat::png, false}, Step{PhotoExportFormat::tiff, false},
                       Step{PhotoExportFormat::heic, true}, Step{PhotoExportFormat::jpeg, true}}) {
    choose(sheet, s.format);
    EXPECT_EQ(sheet.options().format, s.format);
    EXPECT_EQ(sheet.qualityRow()->isVisibleTo(&sheet), s.quality);
    // The rows show percent and the options hold fractions: 70 becomes 0.7 and 150 becomes 1.5.
    EXPECT_NEAR(sheet.options().quality, 0.7, 1e-3);
    EXPECT_NEAR(sheet.options().scale, 1.5, 1e-3);
  }
  EXPECT_EQ(sheet.qualityRow()->valueText(), "70%");
  EXPECT_EQ(sheet.qualityRow()->slider()->lower(), 5);
  EXPECT_EQ(sheet.qualityRow()->slider()->upper(), 100);
  EXPECT_EQ(sheet.sizeRow()->slider()->lower(), 5);
  EXPECT_EQ(sheet.sizeRow()->slider()->upper(), 200);
}

// The inner blocks destroy each sheet before the events run. The queued call must therefore carry
// its own copy of the options and can't read them from the sheet.
TEST(ExportSheetTest, TheExportsAreQueuedAfterTheSheetClosesWithTheOptionsOfThePress) {
  ModelFixture f;
  f.openSession("Photo", 30, 20);
  ExportRecorder recorder;
  {
    f.model.setSheet(Sheet::of(Sheet::Kind::exportPicture));
    ExportSheet sheet(f.model, recorder.calls());
    choose(sheet, PhotoExportFormat::png);
    moveTo(*sheet.sizeRow(), 50);
    paneltest::click(*sheet.exportButton());
    EXPECT_EQ(f.model.sheet(), std::nullopt);
    EXPECT_TRUE(recorder.pictures.empty()) << "queued, not called";
    // What changes after the press plays no part.
    moveTo(*sheet.sizeRow(), 200);
  }
  QCoreApplication::processEvents();
  ASSERT_EQ(recorder.pictures.size(), 1u);
  EXPECT_EQ(recorder.pictures[0].format, PhotoExportFormat::png);
  // Quality was not touched, so the default of 90% arrives as exactly 0.9. The size went through
  // the slider and is compared with a tolerance.
  EXPECT_DOUBLE_EQ(recorder.pictures[0].quality, 0.9);
  EXPECT_NEAR(recorder.pictures[0].scale, 0.5, 1e-3);
  EXPECT_EQ(recorder.pictures[0].background, RGBA::white);

  f.model.setSheet(Sheet::of(Sheet::Kind::exportPicture));
  {
    ExportSheet sheet(f.model, recorder.calls());
    paneltest::click(*sheet.psdButton());
    EXPECT_EQ(f.model.sheet(), std::nullopt);
    EXPECT_EQ(recorder.layered, 0);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(recorder.layered, 1);
  // Still one picture from the first half: the layered button does not start a flat export as
  // well.
  EXPECT_EQ(recorder.pictures.size(), 1u);
}

TEST(ExportSheetTest, ThroughTheHostTheModelExportsWithTheOptionsOfThePress) {
  ModelFixture f;
  f.openSession("Photo", 30, 20);
  QTemporaryDir folder;
  const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "out.png";
  // One answer is laid in for the save panel. The first export uses it up, so the layered export
  // later finds none and counts as cancelled.
  f.panels->saveAnswers.push_back(file);
  f.model.setSheet(Sheet::of(Sheet::Kind::exportPicture));
  {
    Opened<ExportSheet> sheet(f.model, *f.model.sheet());
    choose(*sheet.view, PhotoExportFormat::png);
    moveTo(*sheet.view->sizeRow(), 50);
    sheet.enter();
    EXPECT_EQ(f.model.sheet(), std::nullopt);
    EXPECT_TRUE(f.panels->saveRequests.empty()) << "queued, not called";
  }
  QCoreApplication::processEvents();
  ASSERT_EQ(f.panels->saveRequests.size(), 1u);
  EXPECT_EQ(f.panels->saveRequests[0].proposedName, "Photo.png");
  EXPECT_TRUE(std::filesystem::exists(file));
  // Half of 30 × 20 is 15 × 10, so the status reports the size written and not the picture's own.
  EXPECT_EQ(f.model.status(), "Exported out.png (15 \u00d7 10 px)");
  // The layered export asks for its own file; cancelled, it writes nothing.
  f.model.setSheet(Sheet::of(Sheet::Kind::exportPicture));
  {
    Opened<ExportSheet> sheet(f.model, *f.model.sheet());
    paneltest::click(*sheet.view->psdButton());
    EXPECT_EQ(f.model.sheet(), std::nullopt);
  }
  QCoreApplication::processEvents();
  ASSERT_EQ(f.panels->saveRequests.size(), 2u);
  EXPECT_EQ(f.panels->saveRequests[1].proposedName, "Photo.psd");
}

TEST(ExportSheetTest, ReturnExportsAndEscapeOnlyCloses) {
  ModelFixture f;
  ExportRecorder recorder;
  f.model.setSheet(Sheet::of(Sheet::Kind::exportPicture));
  {
    ExportSheet sheet(f.model, recorder.calls());
    // Dismissing clears the model's sheet and queues nothing; the events run before the check so
    // that a late export would be caught.
    sheet.dismiss();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(f.model.sheet(), std::nullopt);
  EXPECT_TRUE(recorder.pictures.empty());
  EXPECT_EQ(recorder.layered, 0);
  // Without a picture Export still closes and calls the model.
  f.model.setSheet(Sheet::of(Sheet::Kind::exportPicture));
  Opened<ExportSheet> opened(f.model, *f.model.sheet());
  opened.enter();
  EXPECT_EQ(f.model.sheet(), std::nullopt);
  // A second sheet with the recorder shows what the host's sheet can't: confirming without a
  // picture still passes on one set of options, with the default format, JPEG.
  ExportSheet direct(f.model, recorder.calls());
  direct.confirm();
  QCoreApplication::processEvents();
  EXPECT_EQ(recorder.pictures.size(), 1u);
  EXPECT_EQ(recorder.pictures[0].format, PhotoExportFormat::jpeg);
}

}  // namespace
}  // namespace lumatel
