// The screenshot generator of the executable (`lumatel --snapshots FOLDER`): the sample poster
// it shows, the offscreen rendering of one view into a PNG file, and the run that writes the
// numbered shots.
#pragma once

#include <QSize>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/RGBABuffer.h"
#include "engine/document/LumatelDocument.h"

class QWidget;

namespace lumatel {
class LumatelModel;
}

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
// and lowered by 12 % of its drawn height, or without one the self-test's striped texture.
RGBABuffer posterBase(const std::optional<RGBABuffer>& sky);

// The poster with its layers, six history steps and one snapshot, built on the self-test's
// sky photo (sample()) or on the given one.
std::shared_ptr<LumatelDocument> sample();
std::shared_ptr<LumatelDocument> sample(const std::optional<RGBABuffer>& sky);

}  // namespace lumatel::ScreenSnapshots
