/*
 * Checks how command-line files, dropped URLs, closing the window and the question before closing
 * lead to open pictures or a quit. The first two suites call static functions of
 * LumatelAppDelegate with plain values and need no window. QuitTest opens a window over its own
 * model, installs that model as the shared one, scripts the answers to the close question and
 * calls settle() where results come on a later turn. The last two suites take the question dialog
 * and the file filter texts by themselves.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/window/LumatelAppDelegate.h"
#include "app/window/LumatelCommands.h"
#include "app/window/WindowPanels.h"
#include "app/window/tests/WindowTestSupport.h"

namespace lumatel {
namespace {

using lumatel::testing::settle;
using windowtest::WindowTest;

// Nothing is created on disk, so the expected files follow from the text of the arguments alone.
// Paths compare by their text too: "../doc.lumatel" must stay start / "../doc.lumatel", and
// tidying the path would fail the row.
TEST(LaunchFilesTest, TakesTheFilesAmongTheArgumentsQtLeft) {
  const std::filesystem::path start = "/home/ana/Pictures";
  struct Case {
    const char* name;
    QStringList arguments;
    std::vector<std::filesystem::path> files;
  };
  // An absolute path replaces the start folder. The first "--" ends the options and is dropped, so
  // a second one is a file name: "--", "-odd.jpg", "--", "b.jpg" gives three files. Qt counts a
  // file URL with a host as local, so the last row needs more than QUrl's own test.
  const Case cases[] = {
      {"nothing but the program", {"lumatel"}, {}},
      {"the program is never a file", {"/usr/bin/lumatel", "a.jpg"}, {start / "a.jpg"}},
      {"in the order given", {"lumatel", "/tmp/b.png", "a.jpg"}, {"/tmp/b.png", start / "a.jpg"}},
      {"relative paths from the start folder",
       {"lumatel", "../doc.lumatel"},
       {start / "../doc.lumatel"}},
      {"options are no files", {"lumatel", "-x", "--verbose", "a.jpg"}, {start / "a.jpg"}},
      {"after -- everything is a file",
       {"lumatel", "--", "-odd.jpg", "--", "b.jpg"},
       {start / "-odd.jpg", start / "--", start / "b.jpg"}},
      {"a last --snapshots without its folder",
       {"lumatel", "a.jpg", "--snapshots"},
       {start / "a.jpg"}},
      {"file URLs become paths",
       {"lumatel", "file:///tmp/with%20space.png"},
       {"/tmp/with space.png"}},
      {"a remote URL is no file", {"lumatel", "file://host.example/x.png"}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LumatelAppDelegate::launchFiles(c.arguments, start), c.files) << c.name;
  }
}

// One web address empties the whole result, even beside a local file. An empty list gives the same
// answer, so a caller cannot tell a refusal from nothing dropped.
TEST(LocalFilesTest, DroppedURLsMustAllBeLocalFiles) {
  EXPECT_EQ(LumatelAppDelegate::localFiles({QUrl::fromLocalFile("/tmp/a.png")}),
            std::vector<std::filesystem::path>{"/tmp/a.png"});
  EXPECT_TRUE(LumatelAppDelegate::localFiles({QUrl("https://qaro.example/a.png")}).empty());
  EXPECT_TRUE(LumatelAppDelegate::localFiles(
                  {QUrl::fromLocalFile("/tmp/a.png"), QUrl("https://qaro.example/b.png")})
                  .empty());
  EXPECT_TRUE(LumatelAppDelegate::localFiles({}).empty());
}

// The main window with scripted panels, over the shared model.
class QuitTest : public WindowTest {
 protected:
  // shouldQuit() takes no model and works on the shared one, so the shared model has to be the one
  // the window shows.
  void SetUp() override {
    WindowTest::SetUp();
    model.setPanels(panels);
    LumatelModel::setShared(&model);
    open();
  }
  // The shared pointer refers to this fixture's model and is cleared first, or it would outlast
  // the test.
  void TearDown() override {
    LumatelModel::setShared(nullptr);
    WindowTest::TearDown();
  }
  QAction* quitItem() const { return window->commands().action(fileQuitIndex()); }
  // Items and actions share one index, so the place found by title also finds the action. Without
  // a match the result is the item count, which is no valid index: quitItem() relies on a Quit
  // item being there.
  std::size_t fileQuitIndex() const {
    const auto& items = window->commands().items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].title == "Quit") return i;
    }
    return items.size();
  }

  // The fixture keeps its own share to script answers and read the questions while the model uses
  // the same panels.
  std::shared_ptr<ScriptedPanels> panels = std::make_shared<ScriptedPanels>();
};

// The unchanged picture raises no question. Cancel stops the closing but does not bring back a
// picture already discarded.
TEST_F(QuitTest, CancelKeepsTheWindowAndItsPicturesAndDontSaveQuits) {
  openPicture("Clean");
  const DocSessionPtr first = openPicture("First", true);
  const DocSessionPtr second = openPicture("Second", true);

  // The close button: the first changed picture is discarded, the second question cancelled.
  panels->closeAnswers = {CloseAnswer::dontSave, CloseAnswer::cancel};
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(panels->closeQuestions.size(), 2u);
  EXPECT_EQ(panels->closeQuestions[0].message, "Save changes to \u201CFirst\u201D?");
  EXPECT_EQ(panels->closeQuestions[1].message, "Save changes to \u201CSecond\u201D?");
  // The unchanged picture is still at index 0, so Second is at 1.
  ASSERT_EQ(model.sessions().size(), 2u) << "the discarded one stays closed";
  EXPECT_EQ(model.sessions()[1], second);

  // File → Quit asks the same.
  panels->closeAnswers = {CloseAnswer::dontSave};
  quitItem()->trigger();
  settle();
  EXPECT_FALSE(window->isVisible()) << "every changed picture closed: the window goes";
  // The list was not emptied in between: two questions from the close button and one from Quit
  // make three, so First was not asked about again.
  EXPECT_EQ(panels->closeQuestions.size(), 3u);
}

TEST_F(QuitTest, WithoutChangedPicturesOrWithoutAModelItQuitsAtOnce) {
  openPicture("Clean");
  EXPECT_TRUE(LumatelAppDelegate::shouldQuit());
  openPicture("Changed", true);
  // The changed picture is still open in the window's model, but without a shared model there is
  // nothing to ask about.
  LumatelModel::setShared(nullptr);
  EXPECT_TRUE(LumatelAppDelegate::shouldQuit());
  EXPECT_TRUE(panels->closeQuestions.empty());
}

// Two small pictures in a folder of their own.
struct TwoPictures {
  TwoPictures() {
    for (const char* name : {"one.png", "two.png"}) {
      QImage picture(8, 6, QImage::Format_RGBA8888);
      picture.fill(Qt::red);
      picture.save(folder.filePath(name));
    }
  }
  std::filesystem::path path(const char* name) const {
    return std::filesystem::path(folder.filePath(name).toStdString());
  }
  // The folder is deleted with this object, so it has to live until settle() has let the files
  // open.
  QTemporaryDir folder;
};

// Reads the model and not the header, so the names carry no unsaved mark.
QStringList tabNames(const LumatelModel& model) {
  QStringList names;
  for (const DocSessionPtr& session : model.sessions()) {
    names << QString::fromStdString(session->name());
  }
  return names;
}

TEST_F(QuitTest, FilesFromTheCommandLineOpenAsTabsInOrderAndAMissingOneIsAnAlert) {
  TwoPictures pictures;
  const std::filesystem::path start(pictures.folder.path().toStdString());
  // launchFiles() drops "--snapshots-not" for its dash but keeps "missing.png", since it does not
  // look at the disk. The failure then comes from openFiles() and must not stop "one.png" after
  // it.
  LumatelAppDelegate::openFiles(LumatelAppDelegate::launchFiles(
      {"lumatel", "two.png", "missing.png", "--snapshots-not", "one.png"}, start));
  EXPECT_TRUE(model.sessions().empty()) << "they open on a later turn";
  settle();
  EXPECT_EQ(tabNames(model), (QStringList{"two", "one"}));
  ASSERT_TRUE(model.alert().has_value());
  EXPECT_EQ(model.alert()->title, "Can't open \u201Cmissing.png\u201D");
}

// A drag over the header is the window's: local files are taken and open as tabs, anything
// else is refused.
TEST_F(QuitTest, LocalFilesDroppedOnTheHeaderOpenAndOtherURLsAreRefused) {
  TwoPictures pictures;
  QWidget* header = view().header();
  const QPointF at = QRectF(header->rect()).center();
  struct Case {
    const char* name;
    QList<QUrl> urls;
    bool taken;
  };
  // The model is not emptied between rows, so the tab list after the loop is the sum of all three:
  // nothing from the refused rows, then "one" and "two".
  const Case cases[] = {
      {"a web address", {QUrl("https://qaro.example/a.png")}, false},
      {"a local file beside a web address",
       {QUrl::fromLocalFile(pictures.folder.filePath("one.png")),
        QUrl("https://qaro.example/a.png")},
       false},
      {"two local files",
       {QUrl::fromLocalFile(pictures.folder.filePath("one.png")),
        QUrl::fromLocalFile(pictures.folder.filePath("two.png"))},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMimeData data;
    data.setUrls(c.urls);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header, &enter);
    EXPECT_EQ(enter.isAccepted(), c.taken);
    // Sent straight to the header, the drop arrives even after a refused enter, so the drop
    // handler has to refuse by itself.
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header, &drop);
    EXPECT_EQ(drop.isAccepted(), c.taken);
    settle();
    // A refusal is silent: it raises no alert.
    EXPECT_FALSE(model.alert().has_value());
  }
  EXPECT_EQ(tabNames(model), (QStringList{"one", "two"}));
}

TEST(CloseQuestionTest, SaveCancelAndDontSaveInOrderWithSaveTheDefaultAndEscapeCancelling) {
  QWidget parent;
  struct Case {
    const char* name;
    std::function<void(CloseQuestion&)> answer;
    CloseAnswer expected;
  };
  const Case cases[] = {
      {"Save", [](CloseQuestion& q) { q.button(CloseAnswer::save)->click(); }, CloseAnswer::save},
      {"Don't Save", [](CloseQuestion& q) { q.button(CloseAnswer::dontSave)->click(); },
       CloseAnswer::dontSave},
      {"Return", [](CloseQuestion& q) { QTest::keyClick(&q, Qt::Key_Return); }, CloseAnswer::save},
      {"Escape", [](CloseQuestion& q) { QTest::keyClick(&q, Qt::Key_Escape); },
       CloseAnswer::cancel},
      {"Cancel", [](CloseQuestion& q) { q.button(CloseAnswer::cancel)->click(); },
       CloseAnswer::cancel},
  };
  for (const Case& c : cases) {
    CloseQuestion question("Save changes to \u201CBeach\u201D?",
                           "If you don't save, your changes are lost.", &parent);
    QStringList order;
    // findChildren() goes by the order in which the children were added, not by their places on
    // the screen.
    for (QPushButton* button : question.findChildren<QPushButton*>()) order << button->text();
    EXPECT_EQ(order, (QStringList{"Save", "Cancel", "Don't Save"}));
    EXPECT_TRUE(question.button(CloseAnswer::save)->isDefault());
    // exec() blocks in an event loop of its own, so the answer must be queued before it; otherwise
    // the dialog would wait for ever.
    QTimer::singleShot(0, &question, [&] { c.answer(question); });
    question.exec();
    EXPECT_EQ(question.answer(), c.expected) << c.name;
  }
}

// Two types give three filters, the joint one first. With a single type the joint filter would
// only repeat it and is left out.
TEST(WindowPanelsTest, OffersEveryTypeTogetherThenEachOne) {
  EXPECT_EQ(
      WindowPanels::nameFilters({{"Pictures", {"jpg", "png"}}, {"Lumatel documents", {"lumatel"}}}),
      (QStringList{"All supported files (*.jpg *.png *.lumatel)", "Pictures (*.jpg *.png)",
                   "Lumatel documents (*.lumatel)"}));
  EXPECT_EQ(WindowPanels::nameFilters({{"Photoshop document", {"psd"}}}),
            (QStringList{"Photoshop document (*.psd)"}));
}

}  // namespace
}  // namespace lumatel
