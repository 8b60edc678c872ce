// What the self-test's check groups build their inputs from and judge their outputs with:
// synthetic pictures, pixel reading and comparison with tolerances, pixel layers, the test
// photos, the sample layered document and a one-line-per-layer description of a layer tree.
// Deterministic: the same call always builds the same pixels. Main thread only. Pixels are
// premultiplied bytes, written and read as they stand.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/RGBA8.h"
#include "engine/core/RGBABuffer.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelLayer.h"

namespace lumatel::LumatelSelfTest {

// Every pixel holds exactly the four bytes.
RGBABuffer solid(int width, int height, const RGBA8& pixel);
// Opaque diagonal stripes over a vertical green ramp, in integer arithmetic: with half =
// period / 2 and k = (x + y) / half, red 200 and blue 90 where k is even, red 60 and blue 170
// where it is odd, green min(255, y * 150 / height + 40). The period is held to at least 2.
RGBABuffer texture(int width, int height, int period = 12);

// The pixel's bytes; (0, 0, 0, 0) outside the buffer.
RGBA8 px(const RGBABuffer& buffer, std::int64_t x, std::int64_t y);
// Each of the four bytes within `tolerance` of the expected value (the bound inclusive).
bool near(const RGBA8& pixel, const std::array<int, 4>& expected, int tolerance);
// The largest difference of any byte at the same place; 999 when the sizes differ.
int maxDiff(const RGBABuffer& a, const RGBABuffer& b);
// The pixels of a's extent outside `keep` whose bytes differ from b's there (b reading as
// transparent outside itself).
std::int64_t changedOutside(const RGBABuffer& a, const RGBABuffer& b, const IRect& keep);
// The population standard deviation of one channel (0 r, 1 g, 2 b, 3 a) over a rectangle
// inside the buffer (pixels outside it read as transparent); NaN for an empty rectangle.
double stddev(const RGBABuffer& buffer, const IRect& rect, int channel);

// A new pixel layer (fresh identifier, every other setting at its default) holding the buffer.
LumatelLayer pixelLayer(const std::string& name, const RGBABuffer& buffer);

// The picture in the named file of the photo folder (imagesDir()), without its resolution;
// nothing, and nothing printed, when the folder or file is missing or holds no picture the
// decoder opens (damaged, something else, or too large by its header).
std::optional<RGBABuffer> load(std::string_view fileName);
// The same from another folder.
std::optional<RGBABuffer> load(const std::filesystem::path& folder, std::string_view fileName);

// A fresh 300 x 200 sample picture with fresh identifiers, bottom to top: "Photo" (a texture),
// "Paint" (a blue rectangle in screen mode, partly masked), the group "Titles" (a text layer
// "Title" with a shadow, the ellipse "Badge" and "Clip tint" clipped to it), the adjustment
// "Curves 1" (active) and the gradient fill "Sky tint". Its history holds one step.
std::shared_ptr<LumatelDocument> sampleDoc();

// One line per layer in depth-first pre-order: depth, name, kind, blend mode, opacity and fill
// opacity times 255 rounded, "clip:", "mask:" and "vis:" flags, joined by "|". Two trees with
// equal descriptions agree in everything a layers panel shows of them.
std::vector<std::string> structure(std::span<const LumatelLayer> layers, int depth = 0);

}  // namespace lumatel::LumatelSelfTest
