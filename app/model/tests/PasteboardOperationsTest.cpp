// Fill and clear of the selected area, and copy, cut and paste through a pasteboard in memory:
// what lands on the pasteboard, where a pasted layer lands, and what bad pasteboard data gets.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/tests/LivePictureFixture.h"
#include "engine/io/ImageExport.h"
#include "engine/io/ImageImport.h"
#include "platform/pasteboard/MemoryPasteboard.h"

namespace lumatel {
namespace {

// Runs the model's fill, clear, copy, cut and paste against a pasteboard in memory and compares
// pixels, history steps and status. PasteFixture ties a live picture to that pasteboard, so a test
// can load it before a paste or decode it after a copy. A copied picture travels as PNG with a
// second text entry for its place, and paste reads both, falling back to TIFF for the picture and
// to the centre for the place. Refusals are checked by an unchanged list of steps as much as by
// the status. The text here is the status for a locked photo.
const std::string kLocked =
    "\u201CPhoto\u201D is locked. Unlock it in the Layers panel to change it.";

struct PasteFixture : LivePictureFixture {
  // Shared with the model, so the test sees what the model writes and can put data there itself.
  std::shared_ptr<MemoryPasteboard> board = std::make_shared<MemoryPasteboard>();

  explicit PasteFixture(const RGBABuffer& picture = texturedPicture(kWidth, kHeight))
      : LivePictureFixture(picture) {
    model.setPasteboard(board);
  }

  // Commits a step of its own, so a test that compares histories has to take its "before" list
  // after this call.
  void select(const IRect& rect) {
    document->setSelection(Selection::make(Path::rect(rect.cgRect()), SelectionOp::replace, nullptr,
                                           document->width(), document->height(), false));
    document->commit("Select");
  }
  // The pasteboard's PNG decoded.
  RGBABuffer copied() const {
    // The check does not stop the function, because one that returns a value cannot use ASSERT.
    const auto png = board->data(PasteboardType::png);
    EXPECT_TRUE(png);
    // The buffer is a member reached through the decoded result, so it has to be moved explicitly
    // to avoid a copy.
    return std::move(ImageImport::decode(*png)->buffer);
  }
  // Where the pixels of the active layer lie on the canvas.
  std::optional<IRect> activeContent() const {
    return document->activeLayer()->pixels->contentBounds();
  }
  // Adds a "Lock" step, so it too has to come before a list of steps that is meant to stay
  // unchanged.
  void lockPhoto() {
    document->update(photo, false, [](LumatelLayer& layer) { layer.isLocked = true; });
    document->commit("Lock");
  }
};

RGBABuffer solid(int width, int height, RGBA8 colour) {
  RGBABuffer picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) std::copy(colour.begin(), colour.end(), picture.row(y) + 4 * x);
  }
  return picture;
}

// Encoded in full, so paste has to decode it as it would a picture from another program.
std::vector<std::uint8_t> png(const RGBABuffer& picture) {
  return *ImageExport::pngData(picture.makeCGImage(), 72);
}

TEST(PasteboardOperations, FillAndClear) {
  using Step = std::function<void(PasteFixture&)>;
  struct Row {
    std::string name;
    // Runs after the selection is made and before the steps are noted, so what it commits does not
    // count as a change by the action.
    Step prepare;
    Step run;
    std::optional<std::string> step;  // none: refused, with the status
    std::string status;
    std::optional<RGBA8> inside;  // the photo's pixel inside the selection; none: unchanged
  };
  const Step none = [](PasteFixture&) {};
  const Row rows[] = {
      {"fill with the first colour", [](auto& f) { f.model.setPrimary(OmbrelColor(1, 0, 0, 1)); },
       [](auto& f) { f.model.fillSelection(); }, "Fill", "", RGBA8{255, 0, 0, 255}},
      {"fill with the second colour",
       [](auto& f) { f.model.setSecondary(OmbrelColor(0, 0, 1, 1)); },
       [](auto& f) { f.model.fillSelection(true); }, "Fill", "", RGBA8{0, 0, 255, 255}},
      {"clear", none, [](auto& f) { f.model.clearPixels(); }, "Clear", "", RGBA8{0, 0, 0, 0}},
      {"fill of a locked layer", [](auto& f) { f.lockPhoto(); },
       [](auto& f) { f.model.fillSelection(); }, std::nullopt, kLocked, std::nullopt},
      {"clear of a text layer",
       [](auto& f) {
         // The new text layer becomes the active one, so clear is refused for its kind and not for
         // a lock.
         f.document->addText(f.model.textSpec());
         f.document->commit("Text");
       },
       [](auto& f) { f.model.clearPixels(); }, std::nullopt,
       "\u201CYour text here\u201D is a text layer. Choose a pixel layer, edit its mask, or use "
       "Layer \u2192 Rasterize.",
       std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PasteFixture f;
    const RGBABuffer original = f.photoPixels();
    // Covers x 40 to 89 and y 30 to 49, so (50, 40) below lies inside and (5, 5) outside.
    f.select({40, 30, 50, 20});
    row.prepare(f);
    const std::vector<std::string> before = f.steps();
    row.run(f);
    if (row.step) {
      EXPECT_EQ(f.steps().back(), *row.step);
    } else {
      EXPECT_EQ(f.steps(), before);
      EXPECT_EQ(f.model.status(), row.status);
    }
    const RGBABuffer pixels = f.photoPixels();
    // Read from the photo even when a text layer is active. A refused row has no colour of its own
    // and falls back to the original pixel.
    EXPECT_EQ(pixels.pixel(50, 40), row.inside.value_or(original.pixel(50, 40)));
    EXPECT_EQ(pixels.pixel(5, 5), original.pixel(5, 5));
  }
}

TEST(PasteboardOperations, FillWhileEditingTheMaskFillsTheMask) {
  PasteFixture f;
  // A mask that hides all starts at 0 everywhere, so a 255 afterwards can only come from the fill.
  f.model.addMask(NewMask::hideAll);
  ASSERT_TRUE(f.model.editMask());
  f.select({10, 10, 20, 20});
  const RGBABuffer pixels = f.photoPixels();
  // The flag of fillSelection picks the second colour, and white in a mask is the full value 255.
  f.model.setSecondary(OmbrelColor::white);
  f.model.fillSelection(true);
  EXPECT_EQ(f.steps().back(), "Fill");
  // The fill went to the mask alone: the layer's own pixels are the same bytes as before.
  EXPECT_TRUE(sameBytes(f.photoPixels(), pixels));
  const LumatelLayer layer = *f.document->layer(f.photo);
  EXPECT_EQ(layer.maskValue(15, 15), 255);
  // Outside the selected 20 x 20 square the mask keeps its 0, so the fill respects the selection
  // in the mask as well.
  EXPECT_EQ(layer.maskValue(50, 50), 0);
}

TEST(PasteboardOperations, CopyThenPasteLandsOnTheCopiedPlace) {
  PasteFixture f;
  const IRect area{40, 30, 50, 20};
  f.select(area);
  // Copying must not add a history step, which the next check confirms.
  const std::vector<std::string> before = f.steps();
  f.model.copy(false);
  EXPECT_EQ(f.steps(), before);
  EXPECT_EQ(f.model.status(), "Copied 50 \u00D7 20 px");
  // The top left corner of the selection in canvas pixels, which paste reads to put the copy back
  // in place.
  EXPECT_EQ(f.board->text(PasteboardType::origin), "qaro-origin:40,30");
  EXPECT_TRUE(sameBytes(f.copied(), f.photoPixels().cropped(area)));

  // Pasted into another picture of the same size, and into this one.
  f.model.paste();
  EXPECT_EQ(f.steps().back(), "Place Pasted");
  EXPECT_EQ(f.document->activeLayer()->name, "Pasted");
  // Centred, the 50 x 20 copy would lie at 125, 90. That it lies at 40, 30 shows the origin was
  // used.
  EXPECT_EQ(f.activeContent(), area);
  EXPECT_TRUE(
      sameBytes(f.document->activeLayer()->pixels->region(area), f.photoPixels().cropped(area)));
}

TEST(PasteboardOperations, CopyWithoutASelectionTakesTheWholeCanvas) {
  PasteFixture f;
  f.model.copy(true);
  EXPECT_EQ(f.model.status(), "Copied 300 \u00D7 200 px");
  // Without a selection the area is the whole 300 x 200 canvas, so the origin is its corner.
  EXPECT_EQ(f.board->text(PasteboardType::origin), "qaro-origin:0,0");
  EXPECT_TRUE(sameBytes(f.copied(), f.photoPixels()));
}

TEST(PasteboardOperations, CopyOfATextLayerTakesTheComposite) {
  PasteFixture f;
  f.document->addText(f.model.textSpec());
  f.document->commit("Text");
  // The lock must not matter: copying only reads, and the locked photo still belongs to the
  // composite.
  f.lockPhoto();
  f.model.copy(false);
  const RGBABuffer composite = f.document->flattened();
  EXPECT_TRUE(sameBytes(f.copied(), composite));
}

TEST(PasteboardOperations, CopyWeighsEachByteByThePartlySelectedPixel) {
  // Three pixels selected at 128, 0 and 255.
  RGBABuffer picture(3, 1);
  const RGBA8 colours[] = {{201, 77, 10, 255}, {90, 90, 90, 255}, {17, 180, 99, 255}};
  for (int x = 0; x < 3; ++x)
    std::copy(colours[x].begin(), colours[x].end(), picture.row(0) + 4 * x);
  PasteFixture f(picture);
  // One byte for each pixel, row by row. The weighting rounds to nearest: 77 gives (9856 + 127) /
  // 255 = 39, where rounding down would give 38, and alpha 255 gives exactly 128.
  const std::vector<std::uint8_t> mask{128, 0, 255};
  // Set without a commit, as copy goes by the selection in force and not by the history.
  f.document->setSelection(Selection::fromMask(mask, 3, 1));
  f.model.copy(false);
  const RGBABuffer copied = f.copied();
  // The unselected pixel in the middle stays in the copy as an empty one, since the area spans
  // from the first selected pixel to the last.
  ASSERT_EQ(copied.width(), 3);
  // (v x 128 + 127) / 255 in integers: 201 gives 101 where rounding down would give 100.
  EXPECT_EQ(copied.pixel(0, 0), (RGBA8{101, 39, 5, 128}));
  EXPECT_EQ(copied.pixel(1, 0), (RGBA8{0, 0, 0, 0}));
  // At full weight (v x 255 + 127) / 255 is v again, so wholly selected pixels are copied without
  // loss.
  EXPECT_EQ(copied.pixel(2, 0), colours[2]);
}

TEST(PasteboardOperations, CutOfALockedLayerCopiesAndChangesNothing) {
  PasteFixture f;
  f.lockPhoto();
  const RGBABuffer pixels = f.photoPixels();
  const std::vector<std::string> before = f.steps();
  f.model.cut();
  // The copy half of cut goes through although the clear half is refused, and the refusal is the
  // status that remains.
  EXPECT_TRUE(f.board->data(PasteboardType::png));
  EXPECT_EQ(f.steps(), before);
  EXPECT_TRUE(sameBytes(f.photoPixels(), pixels));
  EXPECT_EQ(f.model.status(), kLocked);
}

TEST(PasteboardOperations, CutCopiesThenClears) {
  PasteFixture f;
  f.select({0, 0, 10, 10});
  // Taken before the cut, which empties these pixels in the photo.
  const RGBABuffer pixels = f.photoPixels();
  f.model.cut();
  EXPECT_TRUE(sameBytes(f.copied(), pixels.cropped({0, 0, 10, 10})));
  // Cut has no step name of its own: what can be undone is the clear.
  EXPECT_EQ(f.steps().back(), "Clear");
  EXPECT_EQ(f.photoPixels().pixel(5, 5), (RGBA8{0, 0, 0, 0}));
}

TEST(PasteOrigin, ParsesTheTextAsWritten) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // The prefix has to match exactly, capitals included. The rest is split at commas, pieces that
  // are not whole numbers are dropped, and exactly two have to remain: "x,5,6" leaves 5 and 6,
  // while "1.5,2" leaves just 2 and fails. A space spoils its piece, so " 5,7" fails too. Numbers
  // beyond 64 bits stop at the nearest limit instead of wrapping or failing.
  const std::pair<std::string, std::optional<PixelPoint>> rows[] = {
      {"qaro-origin:120,48", PixelPoint{120, 48}},
      {"qaro-origin:10,,20", PixelPoint{10, 20}},
      {"qaro-origin:,10,20,", PixelPoint{10, 20}},
      {"qaro-origin:-5,+7", PixelPoint{-5, 7}},
      {"qaro-origin:x,5,6", PixelPoint{5, 6}},
      {"qaro-origin:1,2,3", std::nullopt},
      {"qaro-origin:1", std::nullopt},
      {"qaro-origin:", std::nullopt},
      {"qaro-origin: 5,7", std::nullopt},
      {"qaro-origin:5,7 ", std::nullopt},
      {"qaro-origin:1.5,2", std::nullopt},
      {"qaro-origin:-,2", std::nullopt},
      {"QARO-origin:1,2", std::nullopt},
      {"origin:1,2", std::nullopt},
      {"", std::nullopt},
      {"qaro-origin:9223372036854775807,-9223372036854775808", PixelPoint{kMax, kMin}},
      {"qaro-origin:99999999999999999999999,-99999999999999999999999", PixelPoint{kMax, kMin}},
      {"qaro-origin:9223372036854775808,-9223372036854775809", PixelPoint{kMax, kMin}},
  };
  for (const auto& [text, expected] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(PasteOrigin::parse(text), expected);
  }
  // Writes the form that parse reads, with a negative number keeping its sign.
  EXPECT_EQ(PasteOrigin::text({-3, 7}), "qaro-origin:-3,7");
}

TEST(PasteboardOperations, PastePlacesByTheOriginText) {
  const RGBABuffer red = solid(10, 10, {255, 0, 0, 255});
  struct Row {
    std::optional<std::string> origin;  // none: no origin type on the pasteboard
    std::optional<IRect> content;       // where the layer's pixels lie; none: off the canvas
  };
  // (300 - 10) / 2 = 145 and (200 - 10) / 2 = 95, the place for an origin that is absent or cannot
  // be parsed.
  const IRect centred{145, 95, 10, 10};
  // At -4, 195 the 10 x 10 square keeps columns 0 to 5 and rows 195 to 199, hence 6 x 5. The huge
  // origins parse, so they are obeyed and not replaced by the centre. For 9223372036854775800 the
  // right edge, 10 further on, would pass the 64-bit limit of ...807, so the clipping must not
  // overflow.
  const Row rows[] = {
      {std::nullopt, centred},
      {"qaro-origin:10,,20", IRect{10, 20, 10, 10}},
      {"qaro-origin:1,2,3", centred},
      {"nonsense", centred},
      {"qaro-origin:-4,195", IRect{0, 195, 6, 5}},
      {"qaro-origin:99999999999999999999,5", std::nullopt},
      {"qaro-origin:9223372036854775807,9223372036854775807", std::nullopt},
      {"qaro-origin:-9223372036854775808,-9223372036854775808", std::nullopt},
      {"qaro-origin:9223372036854775800,3", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.origin.value_or("no origin"));
    PasteFixture f;
    f.board->setData(PasteboardType::png, png(red));
    if (row.origin) f.board->setText(PasteboardType::origin, *row.origin);
    f.model.paste();
    EXPECT_EQ(f.steps().back(), "Place Pasted");
    EXPECT_EQ(f.document->activeLayer()->name, "Pasted");
    // Off the canvas the layer and its step are still made, just without content.
    EXPECT_EQ(f.activeContent(), row.content);
  }
}

TEST(PasteboardOperations, PasteReadsTiffWithoutPng) {
  PasteFixture f;
  const RGBABuffer blue = solid(20, 10, {0, 0, 255, 255});
  // With no PNG and no origin set, both fallbacks run: the TIFF is read and centred at (300 - 20)
  // / 2 = 140 and (200 - 10) / 2 = 95.
  f.board->setData(PasteboardType::tiff,
                   *ImageExport::encode(*blue.makeCGImage(), "public.tiff", {}));
  f.model.paste();
  EXPECT_EQ(f.steps().back(), "Place Pasted");
  EXPECT_EQ(f.activeContent(), (IRect{140, 95, 20, 10}));
  EXPECT_EQ(f.document->activeLayer()->pixels->pixel(150, 100), (RGBA8{0, 0, 255, 255}));
}

TEST(PasteboardOperations, PasteOfAWidePictureShrinksItFirst) {
  PasteFixture f;
  f.board->setData(PasteboardType::png, png(solid(600, 100, {0, 255, 0, 255})));
  // The origin is not scaled with the picture. 600 x 100 is halved to 300 x 50 to fit the width,
  // yet it lands at y 20 and not at 10.
  f.board->setText(PasteboardType::origin, "qaro-origin:0,20");
  f.model.paste();
  EXPECT_EQ(f.activeContent(), (IRect{0, 20, 300, 50}));
}

TEST(PasteboardOperations, NothingToPaste) {
  const std::vector<std::uint8_t> good = png(solid(4, 4, {1, 2, 3, 255}));
  struct Row {
    std::string name;
    std::optional<std::vector<std::uint8_t>> pngData, tiffData;
  };
  // The last row is a well-formed PNG one pixel wider than the importer takes, so it is refused
  // for its size and not for damage.
  const Row rows[] = {
      {"an empty pasteboard", std::nullopt, std::nullopt},
      {"empty data", std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{}},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2),
       std::nullopt},
      {"not a picture", std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}, std::nullopt},
      {"over the largest side", png(RGBABuffer(ImageImport::maxSide + 1, 1)), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PasteFixture f;
    if (row.pngData) f.board->setData(PasteboardType::png, *row.pngData);
    if (row.tiffData) f.board->setData(PasteboardType::tiff, *row.tiffData);
    // A valid origin in every row shows that a place without a readable picture is not enough to
    // paste.
    f.board->setText(PasteboardType::origin, "qaro-origin:0,0");
    const std::vector<std::string> before = f.steps();
    f.model.paste();
    EXPECT_EQ(f.model.status(), "Nothing to paste.");
    EXPECT_EQ(f.steps(), before);
  }
}

TEST(PasteboardOperations, WithoutAPictureNothingHappens) {
  ModelFixture f;
  auto board = std::make_shared<MemoryPasteboard>();
  // A marker: a copy that went ahead would replace this text with an origin.
  board->setText(PasteboardType::origin, "kept");
  f.model.setPasteboard(board);
  f.model.copy(true);
  f.model.paste();
  f.model.fillSelection();
  EXPECT_EQ(board->text(PasteboardType::origin), "kept");
  // Not even "Nothing to paste." appears, because without a picture the calls end before they
  // report anything.
  EXPECT_EQ(f.model.status(), "");
}

}  // namespace
}  // namespace lumatel
