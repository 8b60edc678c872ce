// Our layered PSD files read by two readers of the format that are not ours: psd-tools (run with
// the system's own Python, which sees the system's packages) and ImageMagick. Each test skips
// with a message when its reader is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/io/ChannelPlanes.h"
#include "engine/io/LumatelPSDWriter.h"
#include "engine/io/tests/PsdWriteFixtures.h"
#include "engine/io/tests/ScratchFolder.h"
#include "platform/foundation/Json.h"
#include "testsupport/TestData.h"

namespace lumatel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Goes into shell commands unquoted, so it must stay free of spaces and shell characters. The
// install probe and the real run both use it, which is what makes the probe's answer hold for the
// run.
const char* const kPython = "/usr/bin/python3";
// Debian's own convert: a wrapper of the same name found first on PATH may change what it reads.
const char* const kConvert = "/usr/bin/convert";

// What psd-tools reads in a PSD file: run as `python3 report.py FILE OUT_DIR`, it prints one JSON
// object with the layers in psd-tools' own walk (each layer, then a group's children, bottom first)
// and writes OUT_DIR/merged.planes (the merged image's channels as psd-tools decodes them, one
// plane after another) and OUT_DIR/composite.rgba (its own composite of the layers, forced,
// straight RGBA rows).
const char* const kPsdToolsReport = R"PY(
import json
import logging
import os
import sys
import warnings

warnings.simplefilter('ignore')
logging.disable(logging.CRITICAL)

from psd_tools import PSDImage
from psd_tools.constants import Tag


def key_text(value):
    if isinstance(value, bytes):
        return value.decode('latin-1')
    return str(value)


def layer_fields(layer, depth):
    record = layer._record
    blocks = record.tagged_blocks
    fill = blocks.get_data(Tag.BLEND_FILL_OPACITY) if blocks is not None else None
    section = None
    if blocks is not None and Tag.SECTION_DIVIDER_SETTING in blocks:
        section = int(blocks.get_data(Tag.SECTION_DIVIDER_SETTING).kind)
    mask = None
    if layer.has_mask():
        mask = {'disabled': bool(layer.mask.disabled), 'bbox': list(layer.mask.bbox),
                'default': int(layer.mask.background_color)}
    return {'name': layer.name, 'group': layer.is_group(), 'depth': depth,
            'visible': bool(layer.visible), 'blend': key_text(record.blend_mode.value),
            'opacity': int(layer.opacity), 'clipping': bool(layer.clipping_layer),
            'mask': mask, 'fill': None if fill is None else int(fill), 'section': section,
            'bbox': list(layer.bbox)}


def walk(container, depth, out):
    for layer in container:
        out.append(layer_fields(layer, depth))
        if layer.is_group():
            walk(layer, depth + 1, out)


path, out_dir = sys.argv[1], sys.argv[2]
psd = PSDImage.open(path)
layers = []
walk(psd, 0, layers)
with open(os.path.join(out_dir, 'merged.planes'), 'wb') as f:
    for plane in psd._record.image_data.get_data(psd._record.header):
        f.write(plane)
with open(os.path.join(out_dir, 'composite.rgba'), 'wb') as f:
    f.write(psd.composite(force=True).convert('RGBA').tobytes())
json.dump({'width': psd.width, 'height': psd.height, 'channels': psd.channels,
           'layers': layers}, sys.stdout)
)PY";

// A missing program makes the shell exit with a nonzero status, so "not installed" and "ran but
// failed" both come back as false.
bool succeeds(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The command's standard output; empty when it fails.
std::string outputOf(const std::string& command) {
  std::string out;
  // Only stdout is captured. Python's traceback still goes to the test's own stderr, where it
  // explains a failed run.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // pclose waits for the command to end and gives its exit status, so output from a run that broke
  // off halfway is dropped and never parsed.
  return ::pclose(pipe) == 0 ? out : std::string();
}

// Single quotes stop the shell from splitting at spaces and from treating the [0] that the
// ImageMagick test appends as a filename pattern.
std::string shellQuoted(const fs::path& path) {
  std::string out(1, '\'');
  out.append(path.string());
  out.push_back('\'');
  return out;
}

using testing::ScratchFolder;
using testing::writeFile;

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave only the helper and the test would go on. It belongs first in the test body.
#define REQUIRE_PSD_TOOLS()                                              \
  if (!succeeds(std::string(kPython) + " -c 'import psd_tools, numpy'")) \
  GTEST_SKIP() << "psd-tools is not installed for " << kPython           \
               << " (Debian package python3-psd-tools): the peer check is skipped"

// The reference document: nested groups (the inner one collapsed, the outer at 50 %), a mask
// that is switched off, a hidden multiply layer, a clipped layer, fill opacity below 1, and
// names beyond 31 characters and beyond ASCII.
std::shared_ptr<LumatelDocument> referenceDocument() {
  using testing::patternLayer;
  using testing::solidLayer;
  const TileGrid grid(300, 200);
  LumatelLayer background = patternLayer("Background", grid, {0, 0, 300, 200});
  LumatelLayer boat = solidLayer("Boat with a mask that is switched off", grid, {20, 30, 120, 60},
                                 {40, 60, 160, 255});
  boat.mask = TileSet(grid);
  // Fills only the left half of the boat, x 20 to 79 of 20 to 139, and at 200 instead of 255, so
  // applying the mask despite its switch would change the picture.
  for (int y = 30; y < 90; ++y) {
    for (int x = 20; x < 80; ++x) boat.mask->setPixel(x, y, {200, 200, 200, 200});
  }
  // The mask stays attached, so psd-tools has to report a mask that is disabled, which is a
  // different result from no mask at all.
  boat.maskEnabled = false;
  LumatelLayer hidden = solidLayer("Hidden multiply", grid, {0, 0, 150, 100}, {10, 10, 10, 255});
  hidden.isVisible = false;
  hidden.blendMode = BlendMode::multiply;
  LumatelLayer sun =
      patternLayer("Sun ☀ über dem Fjord, sehr früh am Morgen", grid, {180, 10, 90, 70}, 200);
  sun.blendMode = BlendMode::screen;
  // The braces copy the layers, so each one needs its visibility, blend mode and opacity set
  // before it is put into a group.
  LumatelLayer inner =
      testing::groupOf("Innere Gruppe — zugeklappt, mit langem Namen", {hidden, sun}, false);
  LumatelLayer outer =
      testing::groupOf("Äußere Gruppe mit halber Deckkraft und Umlauten", {boat, inner});
  // 0.5 * 255 is 127.5, halfway between two bytes, so the expected value has to come from
  // unitToByte and not from a number typed in by hand.
  outer.opacity = 0.5;
  LumatelLayer base = solidLayer("Base", grid, {100, 120, 150, 60}, {220, 180, 40, 255});
  LumatelLayer clipped = patternLayer("Clipped glaze", grid, {60, 100, 200, 70}, 160);
  // Clips to the layer just below it in the document's list, so Base must stay its direct
  // predecessor. The glaze covers x 60 to 259 and y 100 to 169, Base x 100 to 249 and y 120 to
  // 179: a reader that ignores clipping paints outside Base on the left, right and top.
  clipped.isClipping = true;
  clipped.blendMode = BlendMode::multiply;
  LumatelLayer faded = solidLayer("Faded", grid, {250, 150, 40, 40}, {0, 200, 90, 255});
  // Fill and opacity differ on purpose in value, 0.4 giving 102 and 0.9 about 229, so a mix-up of
  // the two fields shows in the comparison.
  faded.fillOpacity = 0.4;
  faded.opacity = 0.9;
  return testing::documentOf(300, 200, {background, outer, base, clipped, faded});
}

// The common form for both sides of the comparison: expectedLayers fills it from our document and
// peerLayers from the script's JSON. Both build it by position, so a new or moved field has to be
// changed in both.
struct PeerLayer {
  std::string name;
  bool group;
  int depth;
  bool visible;
  std::string blend;
  int opacity;
  bool clipping;
  // Empty means the layer has no mask, false a mask in use, true a mask switched off.
  std::optional<bool> maskDisabled;
  // Empty when the layer carries no fill opacity block, which is expected of groups and of layers
  // at full fill.
  std::optional<int> fill;
  // The section divider's kind: 1 for an expanded group, 2 for a collapsed one, empty for an
  // ordinary layer.
  std::optional<int> section;
};

// Flattens the tree in the order of the script's walk, parent before children, because the test
// pairs entries by index. The reference document gives Background, outer group, boat, inner group,
// hidden, sun, Base, glaze, Faded, with depths 0 0 1 1 2 2 0 0 0.
std::vector<PeerLayer> expectedLayers(const std::vector<LumatelLayer>& layers, int depth) {
  std::vector<PeerLayer> out;
  for (const LumatelLayer& layer : layers) {
    PeerLayer peer{layer.name,
                   layer.isGroup(),
                   depth,
                   layer.isVisible,
                   std::string(psdKey(layer.blendMode)),
                   unitToByte(layer.opacity),
                   layer.isClipping,
                   layer.mask ? std::optional(!layer.maskEnabled) : std::nullopt,
                   layer.fillOpacity < 1 && !layer.isGroup()
                       ? std::optional<int>(unitToByte(layer.fillOpacity))
                       : std::nullopt,
                   layer.isGroup() ? std::optional(layer.isExpanded ? 1 : 2) : std::nullopt};
    out.push_back(peer);
    if (layer.isGroup()) {
      const std::vector<PeerLayer> children = expectedLayers(layer.children, depth + 1);
      out.insert(out.end(), children.begin(), children.end());
    }
  }
  return out;
}

std::vector<PeerLayer> peerLayers(const Json& report) {
  std::vector<PeerLayer> out;
  for (const Json& layer : report.at("layers")) {
    PeerLayer peer{layer.at("name").get<std::string>(),
                   layer.at("group").get<bool>(),
                   layer.at("depth").get<int>(),
                   layer.at("visible").get<bool>(),
                   layer.at("blend").get<std::string>(),
                   layer.at("opacity").get<int>(),
                   layer.at("clipping").get<bool>(),
                   std::nullopt,
                   std::nullopt,
                   std::nullopt};
    // The three optional fields are set only when the JSON value is not null, which keeps "not in
    // the file" apart from false or 0.
    if (!layer.at("mask").is_null())
      peer.maskDisabled = layer.at("mask").at("disabled").get<bool>();
    if (!layer.at("fill").is_null()) peer.fill = layer.at("fill").get<int>();
    if (!layer.at("section").is_null()) peer.section = layer.at("section").get<int>();
    out.push_back(peer);
  }
  return out;
}

// After a failed run the report stays null and both pictures empty, so callers check
// report.is_null() before using anything. The merged planes are stored channel after channel, the
// composite pixel by pixel.
struct PsdToolsReading {
  Json report;
  Bytes mergedPlanes;
  Bytes composite;
};

PsdToolsReading readWithPsdTools(const LumatelDocument& document, const ScratchFolder& folder) {
  const fs::path file = folder.path / "reference.psd";
  writeFile(file, LumatelPSD::write(document));
  const fs::path script = folder.path / "report.py";
  // The unnamed stream closes at the end of this statement, so the script is completely on disk
  // before Python starts.
  std::ofstream(script) << kPsdToolsReport;
  const std::string text = outputOf(std::string(kPython) + " " + shellQuoted(script) + " " +
                                    shellQuoted(file) + " " + shellQuoted(folder.path));
  PsdToolsReading reading;
  // The script prints its JSON last, after both picture files, so text from a successful run means
  // they exist too. ADD_FAILURE is used because the ASSERT macros cannot leave a function that
  // returns a value.
  if (text.empty()) {
    ADD_FAILURE() << "psd-tools could not read the file";
    return reading;
  }
  reading.report = parseJson(text);
  reading.mergedPlanes = testing::readFile(folder.path / "merged.planes");
  reading.composite = testing::readFile(folder.path / "composite.rgba");
  return reading;
}

// Lays our picture out like merged.planes: at 300 x 200 each plane takes 60000 bytes, and the next
// one starts right behind it.
Bytes joinedPlanes(const RGBABuffer& buffer) {
  const PSDFile::ChannelPlanes planes =
      PSDFile::planes(buffer, {0, 0, buffer.width(), buffer.height()});
  Bytes out;
  for (const auto& plane : planes) out.insert(out.end(), plane.begin(), plane.end());
  return out;
}

// The largest difference between our composite and a straight RGBA picture: alpha as it is,
// colour after premultiplying theirs by our alpha, so that faint pixels weigh as little as they
// show and a backdrop psd-tools leaves at 254 (it truncates) still compares by its colour.
int largestDifference(const RGBABuffer& ours, const Bytes& straight) {
  // Indexes the other picture by our byte count without checking its length, so the caller must
  // compare the sizes first.
  int worst = 0;
  for (std::size_t i = 0; i < ours.byteCount(); i += 4) {
    const int a = ours.data()[i + 3];
    for (int k = 0; k < 3; ++k) {
      // Adding 127 rounds to nearest: straight 200 at alpha 128 gives 25727 / 255 = 100. At alpha
      // 0 the result is 0, so whatever colour the peer keeps under a transparent pixel does not
      // count.
      const int theirs = (straight[i + k] * a + 127) / 255;
      worst = std::max(worst, std::abs(theirs - ours.data()[i + k]));
    }
    // The colours were scaled by our alpha, not theirs, so this is the one place where a wrong
    // alpha is noticed.
    worst = std::max(worst, std::abs(straight[i + 3] - a));
  }
  return worst;
}

TEST(PsdPeerReadersTest, PsdToolsReadsTheTreeAndTheMergedImage) {
  REQUIRE_PSD_TOOLS();
  const ScratchFolder folder("lumatel-psd-peer-");
  const auto document = referenceDocument();
  const PsdToolsReading reading = readWithPsdTools(*document, folder);
  // The helper has already recorded the failure; reading fields of a null report would only add
  // noise.
  if (reading.report.is_null()) return;
  EXPECT_EQ(reading.report.at("width").get<int>(), 300);
  EXPECT_EQ(reading.report.at("height").get<int>(), 200);
  const std::vector<PeerLayer> expected = expectedLayers(document->layers(), 0);
  const std::vector<PeerLayer> read = peerLayers(reading.report);
  // Fatal, since the loop indexes both lists by the same i.
  ASSERT_EQ(read.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const PeerLayer& e = expected[i];
    const PeerLayer& r = read[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(r.name, e.name);
    EXPECT_EQ(r.group, e.group);
    EXPECT_EQ(r.depth, e.depth);
    EXPECT_EQ(r.visible, e.visible);
    EXPECT_EQ(r.blend, e.blend);
    EXPECT_EQ(r.opacity, e.opacity);
    EXPECT_EQ(r.clipping, e.clipping);
    EXPECT_EQ(r.maskDisabled, e.maskDisabled);
    EXPECT_EQ(r.fill, e.fill);
    EXPECT_EQ(r.section, e.section);
  }
  // Compared byte for byte with no tolerance: this is the stored merged image, which psd-tools
  // only decodes and does not composite again.
  EXPECT_TRUE(reading.mergedPlanes == joinedPlanes(document->flattened()))
      << "psd-tools decodes another merged image than ours";
}

// Checked for normal, multiply and screen, whose formulas psd-tools shares with us. Of the other
// modes, its hue and saturation follow formulas of their own (up to 50 levels from ours over
// the pattern fixture).
TEST(PsdPeerReadersTest, PsdToolsCompositesTheLayersAsWeDo) {
  REQUIRE_PSD_TOOLS();
  using testing::patternLayer;
  const TileGrid grid(256, 128);
  // Stops at x 199 of a 256 wide canvas, so from x 200 to 249 the screen and normal layers blend
  // over nothing, where errors in handling a transparent backdrop show.
  LumatelLayer bottom = patternLayer("Bottom", grid, {0, 0, 200, 128});
  LumatelLayer multiply = patternLayer("Multiply", grid, {40, 10, 160, 100}, 180);
  multiply.blendMode = BlendMode::multiply;
  LumatelLayer screen = patternLayer("Screen", grid, {100, 30, 150, 90});
  screen.blendMode = BlendMode::screen;
  screen.opacity = 0.6;
  LumatelLayer normal = patternLayer("Normal", grid, {150, 60, 100, 60}, 100);
  struct Case {
    const char* what;
    std::shared_ptr<LumatelDocument> document;
  };
  const Case cases[] = {
      {"a stack over an opaque and a transparent part",
       testing::documentOf(256, 128, {bottom, multiply, screen, normal})},
      {"the reference document with its groups, clipping and fill", referenceDocument()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, because the file names inside are fixed and a picture left by
    // the previous case could otherwise be read again.
    const ScratchFolder folder("lumatel-psd-peer-");
    const PsdToolsReading reading = readWithPsdTools(*c.document, folder);
    if (reading.report.is_null()) continue;
    const RGBABuffer ours = c.document->flattened();
    ASSERT_EQ(reading.composite.size(), ours.byteCount());
    // One level is allowed because both sides round to 8 bits on their own.
    EXPECT_LE(largestDifference(ours, reading.composite), 1);
  }
}

TEST(PsdPeerReadersTest, ImageMagickReadsTheMergedImage) {
  if (!succeeds(std::string(kConvert) + " -version")) {
    GTEST_SKIP() << "ImageMagick's convert is not installed (Debian package imagemagick): the "
                    "peer check is skipped";
  }
  const ScratchFolder folder("lumatel-psd-peer-");
  const auto document = referenceDocument();
  const fs::path file = folder.path / "reference.psd";
  const fs::path out = folder.path / "merged.rgba";
  writeFile(file, LumatelPSD::write(*document));
  // [0] selects the first image ImageMagick finds in a PSD, the merged one; the layers come after
  // it. The rgba: prefix and depth 8 give headerless output with four bytes per pixel, which the
  // size check below depends on.
  ASSERT_TRUE(succeeds(std::string(kConvert) + " " + shellQuoted(file.string() + "[0]") +
                       " -depth 8 " + shellQuoted("rgba:" + out.string())));
  const Bytes pixels = testing::readFile(out);
  const RGBABuffer flat = document->flattened();
  const PSDFile::ChannelPlanes planes = PSDFile::planes(flat, {0, 0, flat.width(), flat.height()});
  ASSERT_EQ(pixels.size(), flat.byteCount());
  // Mismatches are counted and reported once, as a check per byte could print up to 240000
  // failures.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Maps interleaved bytes to planes: byte 5 is the second channel of pixel 1, so it is compared
    // with planes[1][1].
    if (pixels[i] != planes[i % 4][i / 4]) ++differing;
  }
  EXPECT_EQ(differing, 0u) << "of " << pixels.size() << " bytes";
}

}  // namespace
}  // namespace lumatel
