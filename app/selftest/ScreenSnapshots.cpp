/*
 * Takes the numbered screenshots by walking one table of shots over a single shared model and
 * poster, then adds a Smart Fill picture. For each row, run() calls the row's first hook, stores
 * the theme and zoom factor in the settings, builds the view, has it rendered to a PNG and calls
 * the row's last hook. Rows hold builders instead of finished widgets, so each view is built after
 * its state and settings are in place. State that a row leaves in the model, poster or settings
 * carries over to later rows, which makes the table's order matter. The Smart Fill picture uses a
 * document of its own.
 */
#include "app/selftest/ScreenSnapshots.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "app/kit/LumatelPanel.h"
#include "app/kit/QaZoom.h"
#include "app/kit/QaZoomHost.h"
#include "app/kit/QaroHelpViewer.h"
#include "app/kit/QaroKit.h"
#include "app/kit/QaroThemeRoot.h"
#include "app/kit/QaroThemes.h"
#include "app/model/DocSession.h"
#include "app/model/LivePreview.h"
#include "app/model/LumatelModel.h"
#include "app/model/Sheet.h"
#include "app/model/Tool.h"
#include "app/panels/AdjustPanel.h"
#include "app/panels/HistoryPanel.h"
#include "app/panels/PropertiesPanel.h"
#include "app/panels/SheetHost.h"
#include "app/selftest/CheckText.h"
#include "app/selftest/QuietQtMessages.h"
#include "app/selftest/RunIsolation.h"
#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestSwitches.h"
#include "app/window/LumatelHelp.h"
#include "app/window/MainView.h"
#include "engine/core/FilterCatalog.h"
#include "engine/core/OmbrelColor.h"
#include "engine/io/ImageExport.h"
#include "engine/tools/SelectionTools.h"
#include "engine/tools/SmartSelection.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel::ScreenSnapshots {
namespace {

using Composition = std::function<std::unique_ptr<QWidget>()>;

const QSize kMainSize(1500, 940);
const QSize kPanelSize(360, 760);
const QSize kHelpSize(900, 620);
// A sheet is shot at its own width plus the host's padding of 18 points a side.
constexpr int kSheetPadding = 36;
// The height is a fixed frame for both sheets, which sheetShot() fills below a shorter sheet.
constexpr int kSheetHeight = 760;
constexpr int kFilterSheetWidth = 420;
constexpr int kExportSheetWidth = 470;

// The Smart Fill demonstration: the hole, in picture pixels from the top-left corner, the
// smallest picture that holds it, and the gap between the halves of the shot.
const QRect kHole(635, 570, 185, 480);
// These follow from kHole: 635 + 185 = 820 and 570 + 480 = 1050, so the hole's right and bottom
// edges coincide with those of the smallest picture. Moving or enlarging the hole means changing
// them too, as the mask is filled without a bounds check.
constexpr int kDemoWidth = 820;
constexpr int kDemoHeight = 1050;
constexpr int kDemoGap = 20;
// In a portrait scaled up to that size the hole's top left corner, as fractions of the width
// and the height: beside the head of a sitter in the middle, on the plain wall behind.
constexpr double kScaledHoleLeft = 0.171;
constexpr double kScaledHoleTop = 0.038;

// Flushing after each line keeps the progress report whole up to a crash when standard output is a
// pipe.
void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// Each call of the result builds a new widget tree, so several rows can share one Composition. The
// model is held by reference and must outlive the table and the views.
Composition mainView(LumatelModel& model) {
  return [&model] {
    return std::make_unique<QaroThemeRoot>([&model]() -> QWidget* {
      return new QaZoomHost([&model]() -> QWidget* { return new MainView(model, false); },
                            QSizeF(1180, 720));
    });
  };
}

// Panel is a widget type that can be constructed from a LumatelModel&. The layout makes the frame
// the parent of the LumatelPanel, so deleting the frame deletes both.
template <class Panel>
Composition panelView(LumatelModel& model) {
  return [&model] {
    return std::make_unique<QaroThemeRoot>([&model]() -> QWidget* {
      auto* frame = new QWidget;
      auto* layout = new QHBoxLayout(frame);
      layout->setContentsMargins(8, 8, 8, 8);
      layout->addWidget(new LumatelPanel(new Panel(model)));
      return frame;
    });
  };
}

// The sheet is captured by value because callers pass a temporary that is gone when the builder
// runs; the model stays a reference.
Composition sheetView(LumatelModel& model, Sheet sheet) {
  return [&model, sheet] { return sheetShot(model, sheet); };
}

Composition helpView() {
  return [] {
    return std::make_unique<QaroThemeRoot>(
        []() -> QWidget* { return new QaroHelpViewer(QStringLiteral("retouch")); });
  };
}

// One row of the shot table. The constructor exists for its trailing defaults: no canvas, failures
// reported and no hooks.
struct Shot {
  Shot(const char* fileName, const char* themeID, std::optional<double> factor, Composition make,
       QSize points, bool canvas = false, bool reports = true, std::function<void()> first = {},
       std::function<void()> then = {})
      : file(fileName),
        theme(themeID),
        zoom(factor),
        view(std::move(make)),
        size(points),
        withCanvas(canvas),
        reportsFailure(reports),
        before(std::move(first)),
        after(std::move(then)) {}

  // The pointers are kept, not the characters, so both names must be string literals or otherwise
  // outlive the row.
  const char* file;
  const char* theme;
  std::optional<double> zoom;  // none: the stored factor stays
  // Called once per shot, after `before` has run and the settings are stored.
  Composition view;
  QSize size;
  // True hands the model to render(), which then fits its canvas and draws the picture over it.
  bool withCanvas;
  bool reportsFailure;  // a failure prints its line
  // Either hook may be empty. The second runs even when the shot failed, so it is the place to
  // undo what the first one changed.
  std::function<void()> before;
  std::function<void()> after;
};

// The first child of the lowest group of the top-level list, where the title text sits.
std::optional<Uuid> titleLayer(const LumatelDocument& doc) {
  // The first group met decides: when it has no children the result is empty, even if a later
  // group has some.
  for (const LumatelLayer& layer : doc.layers()) {
    if (layer.kind == LumatelLayerKind::group) {
      if (layer.children.empty()) return std::nullopt;
      return layer.children.front().id;
    }
  }
  return std::nullopt;
}

LivePreview unsharpPreview() {
  LivePreview preview;
  preview.filterID = "unsharp";
  // A filter that the catalog does not know leaves the values as LivePreview sets them; the
  // preview is switched on either way.
  if (const FilterDef* filter = FilterCatalog::named("unsharp")) {
    const FilterValues values = filter->defaults();
    preview.values = std::map<std::string, double>(values.begin(), values.end());
  }
  preview.on = true;
  return preview;
}

// The hooks outlive this call. They may capture by reference because `model` and `poster` are
// themselves references to the caller's objects; a hook that used `main`, `properties` or `cobalt`
// that way would be left with a dangling reference.
std::vector<Shot> shots(LumatelModel& model, LumatelDocument& poster) {
  const auto main = mainView(model);
  const auto properties = panelView<PropertiesPanel>(model);
  const char* cobalt = "cobalt-gunmetal";
  // Rows run from top to bottom, and what one sets stays for those after it unless its last hook
  // undoes it. Shot 03 clears its selection and shot 12 its preview, while the active layer picked
  // for shot 09 is still active in shots 10 and 11.
  return {
      {"01-main-cobalt-gunmetal.png", cobalt, 1.0, main, kMainSize, true},
      {"02-main-rose-gold.png", "rose-gold", 1.0, main, kMainSize, true},
      {"03-main-candy-red-select-sky.png", "candy-red-titanium", 1.0, main, kMainSize, true, true,
       [&] {
         model.setTool(Tool::magicWand);
         // Changes the shared poster itself, which is why this row's last hook clears the
         // selection before shot 04.
         selectSky(poster);
         model.setStatus("Select Sky: sky selected (marching ants).");
       },
       [&] { poster.setSelection(nullptr); }},
      {"04-main-lavender-pearl.png", "lavender-pearl", 1.0, main, kMainSize, true},
      {"05-main-midnight-black.png", "midnight-black", 1.0, main, kMainSize, true},
      {"06-main-brushed-gray.png", "brushed-gray", 1.0, main, kMainSize, true},
      {"07-main-zoom-130.png", cobalt, 1.3, main, kMainSize, true},
      {"08-properties-curves.png", cobalt, 1.0, properties, kPanelSize, false, true,
       [&] { poster.setActiveID(poster.layers().at(1).id); }},
      {"09-properties-text-effects.png", cobalt, 1.0, properties, kPanelSize, false, true,
       [&] {
         // Without a title layer the one made active for shot 08 stays active, and the shot is
         // still taken.
         if (const auto title = titleLayer(poster)) poster.setActiveID(*title);
       }},
      {"10-adjust-tab.png", cobalt, 1.0, panelView<AdjustPanel>(model), kPanelSize},
      {"11-history-tab.png", cobalt, 1.0, panelView<HistoryPanel>(model), kPanelSize},
      {"12-filter-sheet.png", cobalt, 1.0, sheetView(model, Sheet::filter("unsharp")),
       QSize(kFilterSheetWidth + kSheetPadding, kSheetHeight), false, true,
       [&] { model.setPreview(unsharpPreview()); }, [&] { model.setPreview(std::nullopt); }},
      {"13-export-sheet.png", cobalt, 1.0, sheetView(model, Sheet::of(Sheet::Kind::exportPicture)),
       QSize(kExportSheetWidth + kSheetPadding, kSheetHeight)},
      {"14-help-retouch.png", cobalt, std::nullopt, helpView(), kHelpSize, false, false},
      {"15-empty-start.png", cobalt, 1.0, main, kMainSize, false, true,
       [&] {
         // Takes the documents away from the model for good, so this row has to stay last: a later
         // row would show the empty start as well.
         model.setSessions({});
         model.setCurrentID(std::nullopt);
       }},
  };
}

// Expects four bytes per pixel in the buffer's own order, as smartFillDemo() delivers them.
// Copying row by row goes by Qt's line addresses, so padding at the end of a line would not shift
// the rows.
RGBABuffer bufferOf(const QImage& image) {
  RGBABuffer buffer(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(buffer.row(y), image.constScanLine(y), static_cast<std::size_t>(image.width()) * 4);
  }
  return buffer;
}

bool writeFile(const std::vector<std::uint8_t>& data, const std::filesystem::path& target) {
  // QSaveFile writes to a temporary file and puts it in the target's place on commit, so a failed
  // write leaves an earlier picture as it was.
  QSaveFile file(QString::fromStdString(target.string()));
  if (!file.open(QIODevice::WriteOnly)) return false;
  const auto size = static_cast<qint64>(data.size());
  // A short write counts as a failure; cancelling drops the temporary file.
  if (file.write(reinterpret_cast<const char*>(data.data()), size) != size) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// Smart Fill on a tall hole in the portrait, shown before (outlined) and after side by side.
bool writeSmartFillDemo(const std::filesystem::path& folder) {
  const std::optional<RGBABuffer> photo =
      LumatelSelfTest::load(LumatelSelfTest::portraitPhotoName());
  // Without the photo there is no demonstration; run() then just counts one picture fewer.
  if (!photo) return false;
  const SmartFillDemo demo = smartFillDemo(*photo);
  const QImage& portrait = demo.picture;
  const QRect& hole = demo.hole;
  const int w = portrait.width();
  const int h = portrait.height();
  // The document works on its own copy of the pixels, so `portrait` remains the untouched "before"
  // half.
  auto doc = std::make_shared<LumatelDocument>(bufferOf(portrait), 72, "Portrait");
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h, 0);
  // QRect's bottom() is the last row inside (top + height - 1), hence the <=. In an 820 pixel wide
  // picture with the hole at (635, 570), the first run of 185 bytes starts at index 570 * 820 +
  // 635 = 468035.
  for (int y = hole.top(); y <= hole.bottom(); ++y) {
    std::fill_n(mask.begin() + static_cast<std::ptrdiff_t>(y) * w + hole.left(), hole.width(),
                std::uint8_t{255});
  }
  doc->setSelection(SelectionTools::selection(mask, w, h, SelectionOp::replace, nullptr));

  // Only the fill is timed, on the monotonic clock, so changes of the system time do not distort
  // the figure.
  const auto start = std::chrono::steady_clock::now();
  const auto report = doc->smartFill(doc->layers().front().id);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // Without a report the line reads 0 px at 1/1 size, and the picture is still written.
  say("Smart Fill demo: " + std::to_string(report ? report->filled : 0) + " px at 1/" +
      std::to_string(report ? report->scale : 1) + " size in " +
      LumatelSelfTest::number("%.1f", elapsed.count()) + " s");

  // For an 820 pixel wide portrait the picture is 2 * 820 + 20 = 1660 wide, and the second half
  // starts at x = 840.
  QImage picture(2 * w + kDemoGap, h, QImage::Format_RGBA8888_Premultiplied);
  picture.fill(QColor::fromRgbF(0.1, 0.1, 0.12, 1));
  // The block also ends the painter, which has to be finished before the picture is read for the
  // encoding.
  if (const std::optional<Image> filled = doc->flattenedImage()) {
    QPainter painter(&picture);
    painter.drawImage(0, 0, portrait);
    painter.drawImage(w + kDemoGap, 0, toQImage(*filled));
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Only the left half gets the outline. The pen is 3 wide and centred on the hole's edge, so
    // half of it lies inside the hole.
    painter.setPen(QPen(QColor::fromRgbF(1, 0.85, 0, 1), 3));
    painter.drawRect(QRectF(hole.left(), hole.top(), hole.width(), hole.height()));
  }
  const auto png = ImageExport::pngData(imageFromQImage(picture), 72);
  return png && writeFile(*png, folder / "16-smart-fill-before-after.png");
}

}  // namespace

SmartFillDemo smartFillDemo(const RGBABuffer& portrait) {
  // The QImage built here only borrows the buffer's bytes; copy() makes the result independent of
  // the buffer's lifetime.
  QImage image = QImage(portrait.data(), portrait.width(), portrait.height(), portrait.width() * 4,
                        QImage::Format_RGBA8888_Premultiplied)
                     .copy();
  // The larger ratio wins, so that both sides reach the minimum. For 600 x 900 the ratios are
  // 1.367 and 1.167; the factor 1.367 gives 820 x 1230. At 1 or less the picture is already large
  // enough.
  const double s = std::max(static_cast<double>(kDemoWidth) / image.width(),
                            static_cast<double>(kDemoHeight) / image.height());
  QRect hole = kHole;
  if (s > 1) {
    // Rounding up keeps both sides at or above the minimum. The 1e-9 absorbs floating-point noise
    // that would otherwise turn an exact 820 into 821. Each side is rounded by itself, so the
    // aspect ratio is not enforced again.
    image = image.scaled(static_cast<int>(std::ceil(image.width() * s - 1e-9)),
                         static_cast<int>(std::ceil(image.height() * s - 1e-9)),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // In an 820 x 1230 result the hole lands at (140, 47), from 140.22 and 46.74. Its size is not
    // scaled.
    hole.moveTo(static_cast<int>(std::lround(kScaledHoleLeft * image.width())),
                static_cast<int>(std::lround(kScaledHoleTop * image.height())));
  }
  // Scaling may return another pixel format; bufferOf() relies on this one.
  return {image.convertToFormat(QImage::Format_RGBA8888_Premultiplied), hole};
}

std::unique_ptr<QWidget> sheetShot(LumatelModel& model, const Sheet& sheet) {
  auto host = std::make_unique<SheetHost>(model, sheet);
  // The shot's frame is taller than the sheet: the host and its theme root fill it, so the
  // theme's window background lies below the sheet instead of an empty frame, and the sheet
  // stays at the top.
  host->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
  // A host without a theme root, or a root without a layout, is returned with its alignment
  // unchanged.
  if (auto* root = host->findChild<QaroThemeRoot*>(); root && root->layout()) {
    if (QLayoutItem* sheetItem = root->layout()->itemAt(0)) {
      // An aligned layout item keeps its preferred size instead of being stretched over the whole
      // cell.
      sheetItem->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    }
  }
  return host;
}

void selectSky(LumatelDocument& poster) {
  // The mask comes from the merged layers, not from the active one, and replaces any selection
  // already there.
  const RGBABuffer flat = poster.flattened();
  const SelectionMask sky = SelectionTools::skyMask(flat);
  poster.setSelection(
      SelectionTools::selection(sky, flat.width(), flat.height(), SelectionOp::replace, nullptr));
}

int run(const std::filesystem::path& folder) {
  const LumatelSelfTest::QuietQtMessages quiet;
  std::error_code error;
  // The error is not looked at here: a folder that cannot be made shows up as failed writes below.
  std::filesystem::create_directories(folder, error);
  QaroKit::install(std::nullopt, LumatelHelp::topics());
  // The run's own settings file, seeded with the user's values: the user's is never written.
  const RunIsolation isolation;
  // Fetched after the isolation object exists, which has to live until the last shot is written,
  // as the loop stores a theme for each shot.
  UserDefaults& settings = UserDefaults::standard();

  LumatelModel model(false);
  const std::shared_ptr<LumatelDocument> poster = sample();
  const auto posterSession = std::make_shared<DocSession>(poster, "Veltmoor poster", std::nullopt);
  const auto second = std::make_shared<DocSession>(
      std::make_shared<LumatelDocument>(800, 600, 72, OmbrelColor::white), "Untitled 2",
      std::nullopt);
  model.setSessions({posterSession, second});
  model.setCurrentID(posterSession->id());
  model.setTool(Tool::brush);
  model.setStatus(std::string(toolTip(Tool::brush)));

  int written = 0;
  for (const Shot& shot : shots(model, *poster)) {
    // The hook comes first and the settings second, because the view is built inside the render()
    // call and has to find both in place.
    if (shot.before) shot.before();
    settings.setValue(QaroThemes::key, QString::fromLatin1(shot.theme));
    // A row without a factor keeps the last one stored: the help shot runs at the 1.0 of the
    // export sheet before it.
    if (shot.zoom) settings.setValue(QaZoom::key, *shot.zoom);
    const bool ok =
        render(shot.view(), shot.size, folder / shot.file, shot.withCanvas ? &model : nullptr);
    if (ok) {
      ++written;
      say(std::string("wrote ") + shot.file);
    } else if (shot.reportsFailure) {
      say(std::string("FAILED ") + shot.file);
    }
    if (shot.after) shot.after();
  }
  // A failure here prints no line and does not change the exit status as long as one shot was
  // written.
  if (writeSmartFillDemo(folder)) {
    ++written;
    say("wrote 16-smart-fill-before-after.png");
  }
  // A complete run reports 16: the 15 rows of the table and the demonstration.
  say("Snapshots: " + std::to_string(written) + " written to " + folder.string());
  return written > 0 ? 0 : 1;
}

}  // namespace lumatel::ScreenSnapshots
