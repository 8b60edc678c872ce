// The screenshot generator of the executable (`lumatel --snapshots FOLDER`): the sample poster
// it shows, the offscreen rendering of one view into a PNG file, and the run that writes the
// numbered shots.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/RGBABuffer.h"
#include "engine/document/LumatelDocument.h"

class QWidget;

namespace lumatel {
class LumatelModel;
struct Sheet;
}  // namespace lumatel

namespace lumatel::ScreenSnapshots {

// Writes the numbered PNG screenshots into `folder` (an absolute path; made when missing),
// printing one line per file and a summary on standard output, and returns the exit status: 0
// when at least one was written, 1 when none was. The user's settings are never written: the
// run keeps its own settings file, seeded with the user's values.
int run(const std::filesystem::path& folder);

// Hosts `view` as a top-level widget of exactly `size` that is shown but never reaches the
// screen, lets the event loop settle its layout (six passes of 150 ms, each followed by a
// layout pass, a sync of every model view inside and, with a canvas model, a fit and refresh
// of that model's canvas), captures it at device pixel ratio 1 and writes the PNG to `target`
// atomically. With a canvas model whose canvas is inside the view and shows a picture, the
// flattened picture is drawn over the canvas's area where the canvas shows it, on a grey page
// with a drop shadow, with the selection's outline on top. False, and no file written or
// replaced, when the capture, the encoding or the write fails. The view is deleted.
bool render(std::unique_ptr<QWidget> view, QSize size, const std::filesystem::path& target,
            LumatelModel* canvasModel = nullptr);

// The 1600 x 1000 base picture of the poster: the sky photo scaled to fill, centred across
// and lowered by 12 % of its drawn height or as far as keeps the top edge covered, whichever
// is less; or without one the self-test's striped texture.
RGBABuffer posterBase(const std::optional<RGBABuffer>& sky);

// The picture of the Smart Fill demonstration and the hole made in it. A portrait of at least
// 820 x 1050 pixels is used as it is, with the hole of 185 x 480 at (635, 570); a smaller one
// is scaled up to that size, and the hole then lies on the plain wall beside the head of a
// sitter in the middle (at the fixed place it would fall across the face).
struct SmartFillDemo {
  QImage picture;
  QRect hole;
};
SmartFillDemo smartFillDemo(const RGBABuffer& portrait);

// The sheet host of a sheet shot, made to fill a frame taller than the sheet: the sheet at the
// top, the theme's window background below it.
std::unique_ptr<QWidget> sheetShot(LumatelModel& model, const Sheet& sheet);

// The sky of the flattened poster as its selection, as the Select Sky shot shows it.
void selectSky(LumatelDocument& poster);

// The poster with its layers, six history steps and one snapshot, built on the self-test's
// sky photo (sample()) or on the given one.
std::shared_ptr<LumatelDocument> sample();
std::shared_ptr<LumatelDocument> sample(const std::optional<RGBABuffer>& sky);

}  // namespace lumatel::ScreenSnapshots
