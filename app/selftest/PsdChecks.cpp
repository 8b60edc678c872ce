// The PSD group: the sample document written as a layered PSD and read back (tree, look,
// editable adjustment and text layers), its merged picture decoded, and a plain layered PSD of
// the sibling painting product opened as two layers.
//
// The merged picture is decoded by ImageImport, whose PSD path shares its merged-picture
// reading with the PSD reader: on this system the check shows that the writer and our own
// decoder agree, while the PSD writer's tests have peer programs read the same files.
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestGroups.h"
#include "engine/core/OmbrelColor.h"
#include "engine/io/ImageImport.h"
#include "engine/io/LumatelPSDReader.h"
#include "engine/io/LumatelPSDWriter.h"
#include "engine/io/OmbrelPSD.h"
#include "engine/paint/BrushLibrary.h"
#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/StrokePoint.h"

namespace lumatel::LumatelSelfTest {
namespace {

// The first layer of the kind in the order allLayers() lists the tree.
std::optional<LumatelLayer> firstOfKind(const LumatelDocument& doc, LumatelLayerKind kind) {
  for (LumatelLayer& layer : doc.allLayers()) {
    if (layer.kind == kind) return std::move(layer);
  }
  return std::nullopt;
}

// Two layers, "Background" in white under "Ink" with one black stroke.
std::shared_ptr<OmbrelDocument> siblingDocument() {
  auto doc = std::make_shared<OmbrelDocument>(64, 48, 72, OmbrelColor::white);
  doc->activeLayer().name = "Ink";
  std::optional<BrushSettings> brush = BrushLibrary::named("Hard Round");
  if (!brush) throw std::runtime_error("the built-in brush \"Hard Round\" is missing");
  brush->size = 6;
  const std::vector<StrokePoint> stroke{{5, 5, 1, 0, 0, 0}, {60, 40, 1, 0, 0, 0}};
  doc->paintStroke(stroke, *brush, OmbrelColor::black, nullptr, 1);
  return doc;
}

}  // namespace

void psd(STest& t) {
  const std::shared_ptr<LumatelDocument> sample = sampleDoc();
  const std::vector<std::uint8_t> data = LumatelPSD::write(*sample);
  const bool signature =
      data.size() >= 4 && data[0] == '8' && data[1] == 'B' && data[2] == 'P' && data[3] == 'S';
  t.check(signature, "Writes a Photoshop PSD (" + std::to_string(data.size() / 1024) + " KB)");

  std::shared_ptr<LumatelDocument> reread;
  try {
    reread = LumatelPSD::read(data);
  } catch (const std::exception&) {
    t.check(false, "PSD reads back");
    return;
  }

  const std::vector<std::string> got = structure(reread->layers());
  const std::vector<std::string> want = structure(sample->layers());
  t.check(got == want,
          "Layers, groups, blend modes, opacity, fill, clipping and masks survive the round trip");
  if (got != want) {
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
      if (got[i] != want[i]) t.note("got " + got[i] + "  want " + want[i]);
    }
  }

  const RGBABuffer flat = sample->flattened();
  const int d = maxDiff(reread->flattened(), flat);
  t.check(d < 3,
          "The reopened PSD looks the same (largest difference " + std::to_string(d) + "/255)");

  const std::optional<LumatelLayer> wantCurves = firstOfKind(*sample, LumatelLayerKind::adjustment);
  const std::optional<LumatelLayer> gotCurves = firstOfKind(*reread, LumatelLayerKind::adjustment);
  t.check((wantCurves ? wantCurves->adjustment : std::nullopt) ==
              (gotCurves ? gotCurves->adjustment : std::nullopt),
          "The Curves adjustment layer comes back editable");
  const std::optional<LumatelLayer> wantText = firstOfKind(*sample, LumatelLayerKind::text);
  const std::optional<LumatelLayer> gotText = firstOfKind(*reread, LumatelLayerKind::text);
  t.check((wantText ? wantText->text : std::nullopt) == (gotText ? gotText->text : std::nullopt),
          "The text layer comes back editable");

  const std::optional<ImportedPicture> merged = ImageImport::decode(data);
  if (!merged) {
    t.check(false, "The system reads the PSD's merged picture correctly");
  } else {
    const RGBABuffer& picture = merged->buffer;
    t.check(picture.width() == sample->width() && maxDiff(picture, flat) < 4,
            "The system reads the PSD's merged picture correctly (" +
                std::to_string(picture.width()) + "×" + std::to_string(picture.height()) + ")");
  }

  const std::shared_ptr<OmbrelDocument> sibling = siblingDocument();
  bool plainOpens = false;
  try {
    const std::shared_ptr<LumatelDocument> plain = LumatelPSD::read(PSDFile::write(*sibling, true));
    plainOpens = plain->layers().size() == 2 && plain->layers()[1].name == "Ink" &&
                 maxDiff(plain->flattened(), sibling->flattened()) < 3;
  } catch (const std::exception&) {
    plainOpens = false;
  }
  t.check(plainOpens, "Opens a plain layered PSD from another app (2 layers, same look)");
}

}  // namespace lumatel::LumatelSelfTest
