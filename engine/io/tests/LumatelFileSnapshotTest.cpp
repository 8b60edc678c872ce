// Snapshots for saving (the committed state, frozen, with its preview), the full-size image of
// a document, and reading the preview back out of a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/io/ImageExport.h"
#include "engine/io/LumatelFile.h"
#include "engine/io/tests/NativeFileFixtures.h"

namespace lumatel {
namespace {

using namespace testing;

// A document of one opaque colour.
std::shared_ptr<LumatelDocument> filled(int width, int height, OmbrelColor color) {
  return std::make_shared<LumatelDocument>(width, height, 72, color);
}

// Each snapshot is checked twice where it matters, first as held in memory and then after an
// encode and decode round trip, so a writer that went back to the live document would be caught
// too.
TEST(LumatelFileSnapshotTest, SnapshotIsTheCommittedStateFrozen) {
  auto document = filled(300, 200, OmbrelColor(0, 0, 1, 1));
  // This reference is used up to the commit below; the later steps fetch the layer from the
  // document again.
  LumatelLayer& layer = document->layers()[0];
  const LumatelFile::Snapshot snapshot = LumatelFile::snapshot(*document, false);
  ASSERT_EQ(snapshot.layers.size(), 1u);
  // The tile pointer is kept so that the check below can compare identity, not just equal pixels.
  const TilePtr held = snapshot.layers[0].pixels->tile(0);
  EXPECT_TRUE(held->frozen());
  EXPECT_EQ(held, layer.pixels->tile(0));  // shared, not copied

  // A committed edit after the snapshot copies the tile; the snapshot keeps the old pixels.
  layer.pixels->setPixel(5, 5, {255, 0, 0, 255});
  // The commit makes the red pixel part of the committed state, so a snapshot taken from here on
  // has it, while the one taken earlier must still read blue at (5, 5).
  document->commit("Edit");
  EXPECT_EQ(snapshot.layers[0].pixels->pixel(5, 5), (RGBA8{0, 0, 255, 255}));
  const auto read = LumatelFile::decode(LumatelFile::encode(snapshot));
  EXPECT_EQ(read->layers()[0].pixels->pixel(5, 5), (RGBA8{0, 0, 255, 255}));

  // An uncommitted edit (a preview, a running stroke) is not saved; a capture of the live tree
  // has it.
  document->layers()[0].pixels->setPixel(6, 6, {0, 255, 0, 255});
  // Red at (5, 5) was committed and is expected; green at (6, 6) was not, so the blue underneath
  // is expected there.
  const LumatelFile::Snapshot committed = LumatelFile::snapshot(*document, false);
  EXPECT_EQ(committed.layers[0].pixels->pixel(5, 5), (RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(committed.layers[0].pixels->pixel(6, 6), (RGBA8{0, 0, 255, 255}));
  // Passing a capture instead of the document selects the live tree, which is how the green pixel
  // gets in.
  const LumatelFile::Snapshot live = LumatelFile::snapshot(document->capture(), false);
  EXPECT_EQ(live.layers[0].pixels->pixel(6, 6), (RGBA8{0, 255, 0, 255}));
  // The revert drops the green pixel from the live tree while both snapshots are still held;
  // encoding the committed one afterwards must not be affected by it.
  document->revertToLastCommit();
  EXPECT_EQ(LumatelFile::decode(LumatelFile::encode(committed))->layers()[0].pixels->pixel(6, 6),
            (RGBA8{0, 0, 255, 255}));
}

TEST(LumatelFileSnapshotTest, ActiveLayerIsTheLiveOneWhenCommitted) {
  auto document = filled(300, 200, OmbrelColor(1, 1, 1, 1));
  // The id is copied out, so it stays valid however the layer list changes when layers are added.
  const Uuid bottom = document->layers()[0].id;
  const Uuid second = document->addPixelLayer("Second");
  document->commit("Add");
  EXPECT_EQ(LumatelFile::snapshot(*document, false).active, second);

  // Choosing a layer is not a history step: the snapshot follows the live choice.
  document->setActiveID(bottom);
  // No commit is needed here because the bottom layer already exists in the committed state, so
  // the live choice can be saved with it.
  EXPECT_EQ(LumatelFile::snapshot(*document, false).active, bottom);

  // A layer added but not committed is not in the state: the state's own active layer stays.
  document->addPixelLayer("Uncommitted");
  const LumatelFile::Snapshot snapshot = LumatelFile::snapshot(*document, false);
  // The fallback is the layer that was active at the commit, not the bottom layer chosen since
  // then. The count of two below is the first layer plus "Second".
  EXPECT_EQ(snapshot.active, second);
  EXPECT_EQ(snapshot.layers.size(), 2u);
}

// The longer side is brought down to 320 and the other follows in proportion: 1000x500 is scaled
// by 0.32 to 320x160, and 100x2000 by 0.16 to 16x320. Documents that already fit, such as 200x100,
// keep their size and are not enlarged.
TEST(LumatelFileSnapshotTest, PreviewFitsIn320Pixels) {
  struct Case {
    int width, height, previewWidth, previewHeight;
  } cases[] = {{1000, 500, 320, 160},
               {200, 100, 200, 100},
               {320, 320, 320, 320},
               {100, 2000, 16, 320},
               {1, 1, 1, 1}};
  for (const Case& c : cases) {
    auto document = filled(c.width, c.height, OmbrelColor(1, 0, 0, 1));
    const LumatelFile::Snapshot snapshot = LumatelFile::snapshot(*document, true);
    ASSERT_TRUE(snapshot.preview.has_value()) << c.width << "x" << c.height;
    EXPECT_EQ(snapshot.preview->width(), c.previewWidth) << c.width << "x" << c.height;
    EXPECT_EQ(snapshot.preview->height(), c.previewHeight) << c.width << "x" << c.height;
    const auto pixels = RGBABuffer::fromImage(*snapshot.preview);
    ASSERT_TRUE(pixels.has_value());
    // A document of one opaque colour must keep it exactly, even in the corner, where mixing in
    // anything from outside the canvas would lower the alpha.
    EXPECT_EQ(pixels->pixel(0, 0), (RGBA8{255, 0, 0, 255}));

    const std::optional<Image> thumbnail = LumatelFile::thumbnail(LumatelFile::encode(snapshot));
    ASSERT_TRUE(thumbnail.has_value());
    EXPECT_EQ(thumbnail->width(), c.previewWidth);
    EXPECT_EQ(thumbnail->height(), c.previewHeight);
  }
  // Without a preview the file has no thumbnail key and no thumbnail.
  const Bytes file = LumatelFile::encode(LumatelFile::snapshot(*filled(50, 50, {}), false));
  EXPECT_FALSE(LumatelFile::manifest(file).first.thumbnail.has_value());
  EXPECT_FALSE(LumatelFile::thumbnail(file).has_value());
}

// The preview is the canvas's composite of the committed state: generated layers drawn, masks
// and visibility applied, uncommitted pixels left out.
TEST(LumatelFileSnapshotTest, PreviewIsTheCommittedComposite) {
  // At 640x320 the preview is exactly half size, so preview pixel (x, y) stands for document
  // pixels around (2x, 2y).
  auto document = filled(640, 320, OmbrelColor(1, 0, 0, 1));
  const TileGrid grid = document->grid();
  LumatelLayer fill(Uuid::random(), "Blue", LumatelLayerKind::fill);
  fill.fill = FillSpec(FillKind::solid);
  fill.fill->color1 = RGBA(0, 0, 1, 1);
  RGBABuffer hide(320, 320);
  hide.fill(OmbrelColor(0, 0, 0, 1));
  fill.mask = TileSet(grid);
  fill.mask->write(hide, IRect{320, 0, 320, 320});  // hides the right half
  LumatelLayer hidden = LumatelLayer::pixelLayer("Hidden", grid);
  hidden.pixels->fillAll({0, 255, 0, 255});
  // This opaque green layer goes on top of the stack, so if its visibility were ignored both
  // sampled pixels would come out green.
  hidden.isVisible = false;
  document->layers().push_back(std::move(fill));
  document->layers().push_back(std::move(hidden));
  document->commit("Build");
  // This must come after the commit: it makes the live tree differ from the committed one, so
  // white in the preview would show that the wrong tree was drawn.
  document->layers()[0].pixels->fillAll({255, 255, 255, 255});  // uncommitted

  const LumatelFile::Snapshot snapshot = LumatelFile::snapshot(*document, true);
  ASSERT_TRUE(snapshot.preview.has_value());
  const auto preview = RGBABuffer::fromImage(*snapshot.preview);
  ASSERT_EQ(preview->width(), 320);
  // Preview (40, 80) lies near document (80, 160), where the fill shows, and (280, 80) near (560,
  // 160), where the mask hides it and the committed red comes through.
  EXPECT_EQ(preview->pixel(40, 80), (RGBA8{0, 0, 255, 255}));
  EXPECT_EQ(preview->pixel(280, 80), (RGBA8{255, 0, 0, 255}));

  // The full-size image shows the live tree, uncommitted pixels included.
  const auto full = RGBABuffer::fromImage(*document->flattenedImage());
  EXPECT_EQ(full->pixel(100, 100), (RGBA8{0, 0, 255, 255}));
  EXPECT_EQ(full->pixel(500, 100), (RGBA8{255, 255, 255, 255}));
}

// Drawn at its own size from averaged rasters, the preview is the shrunk full composite within
// a level or two: blend modes, masks, opacity, groups, clipping, generated and adjustment layers.
TEST(LumatelFileSnapshotTest, PreviewAtPreviewSizeMatchesTheShrunkComposite) {
  // The size divides evenly by four, giving 320x175, so each preview pixel covers a whole 4x4
  // block and no rounding of the size blurs the comparison.
  auto document = std::make_shared<LumatelDocument>(1280, 700, 72);
  const TileGrid grid = document->grid();
  // Builds a tile set by asking the given function for the colour at each canvas position; it
  // serves for layer pixels and for the mask alike.
  const auto gradient = [&](auto&& pixel) {
    RGBABuffer buffer(1280, 700);
    for (int y = 0; y < 700; ++y) {
      for (int x = 0; x < 1280; ++x) {
        const RGBA8 p = pixel(x, y);
        std::memcpy(buffer.row(y) + x * 4, p.data(), 4);
      }
    }
    TileSet set(grid);
    set.load(buffer);
    return set;
  };
  LumatelLayer base = LumatelLayer::pixelLayer("Base", grid);
  // The divisors keep the values within a byte: x / 5 reaches 255 at x = 1279, and y / 3 reaches
  // 233 at y = 699.
  base.pixels = gradient([](int x, int y) {
    return RGBA8{static_cast<std::uint8_t>(x / 5), static_cast<std::uint8_t>(y / 3), 90, 255};
  });
  LumatelLayer multiply = LumatelLayer::pixelLayer("Multiply", grid);
  multiply.blendMode = BlendMode::multiply;
  multiply.opacity = 0.7;
  multiply.pixels = gradient([](int x, int y) {
    // Alpha falls from 255 at the top to 22 in the last row. The colours are derived from it and
    // never exceed it, as premultiplied pixels require. Red jumps back to zero at x = 640, a
    // multiple of four, so the edge falls between preview pixels.
    const auto a = static_cast<std::uint8_t>(255 - y / 3);
    return RGBA8{static_cast<std::uint8_t>(a * (x % 640) / 640), a,
                 static_cast<std::uint8_t>(a / 2), a};
  });
  multiply.mask = gradient([](int x, int) {
    // Runs from 0 at the left to 213 at the right, so the mask has many partial values and nowhere
    // hides the layer completely.
    const auto hidden = static_cast<std::uint8_t>(x / 6);
    return RGBA8{hidden, hidden, hidden, hidden};
  });
  LumatelLayer fill(Uuid::random(), "Fill", LumatelLayerKind::fill);
  fill.fill = FillSpec(FillKind::solid);
  fill.fill->color1 = RGBA(0.2, 0.4, 1, 1);
  fill.blendMode = BlendMode::screen;
  fill.fillOpacity = 0.5;
  fill.isClipping = true;
  LumatelLayer group(Uuid::random(), "Group", LumatelLayerKind::group);
  group.children.push_back(std::move(multiply));
  // Order matters: the clipping fill is added after the multiply layer so that it sits above it
  // and has something to clip to.
  group.children.push_back(std::move(fill));
  LumatelLayer adjustment(Uuid::random(), "Invert", LumatelLayerKind::adjustment);
  adjustment.adjustment = AdjustmentSpec(AdjustmentType::invert);
  adjustment.opacity = 0.3;
  std::vector<LumatelLayer> layers;
  layers.push_back(std::move(base));
  layers.push_back(std::move(group));
  layers.push_back(std::move(adjustment));
  document->setLayers(std::move(layers));
  // The snapshot reads the committed state and the flattened image the live tree, so the new
  // layers have to be the committed state as well before the two can be compared.
  document->resetHistory();

  const LumatelFile::Snapshot snapshot = LumatelFile::snapshot(*document, true);
  ASSERT_TRUE(snapshot.preview.has_value());
  const auto preview = RGBABuffer::fromImage(*snapshot.preview);
  // The reference takes the other route: composite at full size first, then shrink the result.
  const auto shrunk = RGBABuffer::fromImage(ImageExport::scaled(*document->flattenedImage(), 320));
  // The sizes are asserted before the loop because it indexes both buffers with the byte count of
  // the preview alone.
  ASSERT_EQ(preview->width(), 320);
  ASSERT_EQ(preview->height(), 175);
  ASSERT_EQ(shrunk->width(), 320);
  ASSERT_EQ(shrunk->height(), 175);
  int worst = 0;
  for (std::size_t k = 0; k < preview->byteCount(); ++k) {
    // The bytes are promoted to int before subtracting, so a negative difference does not wrap.
    // Alpha is compared along with the colours.
    worst = std::max(worst, std::abs(preview->data()[k] - shrunk->data()[k]));
  }
  // Averaging before blending and blending before averaging round differently, and multiply and
  // screen are not linear in both inputs together, so an exact match cannot be expected.
  EXPECT_LE(worst, 2);
}

TEST(LumatelFileSnapshotTest, FlattenedImageOfAHiddenLayerIsTransparent) {
  auto document = filled(300, 100, OmbrelColor(0, 1, 0, 1));
  std::optional<Image> image = document->flattenedImage();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(RGBABuffer::fromImage(*image)->pixel(299, 99), (RGBA8{0, 255, 0, 255}));

  // Hiding the sole layer must still give an image of the full canvas size with all bytes zero,
  // not an empty optional.
  document->layers()[0].isVisible = false;
  image = document->flattenedImage();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width(), 300);
  EXPECT_EQ(image->height(), 100);
  const auto pixels = RGBABuffer::fromImage(*image);
  // The assertion stops at the first wrong byte instead of reporting a failure for each one.
  for (std::size_t k = 0; k < pixels->byteCount(); ++k) ASSERT_EQ(pixels->data()[k], 0) << k;
}

// The preview comes back out of whatever picture the entry points to, and out of nothing else.
TEST(LumatelFileSnapshotTest, ThumbnailReadsOnlyAPictureInsideTheFile) {
  RGBABuffer picture(40, 30);
  picture.fill(OmbrelColor(0.2, 0.4, 0.6, 1));
  const Image image = *picture.makeCGImage();
  const Bytes png = *ImageExport::pngData(image, 72);
  const Bytes jpeg = *ImageExport::encode(image, "public.jpeg", {});
  // One pixel over the limit, paired with a picture exactly at it, pins the limit as inclusive. A
  // height of 2 keeps both pictures small.
  RGBABuffer wide(TiledContainer::kMaxPreviewSide + 1, 2);
  const Bytes widePng = *ImageExport::pngData(wide.makeCGImage(), 72);
  RGBABuffer widest(TiledContainer::kMaxPreviewSide, 2);
  const Bytes widestPng = *ImageExport::pngData(widest.makeCGImage(), 72);

  // Puts the entry in an otherwise ordinary manifest and stores the picture as the file's data;
  // offsets in the entry count from the picture's first byte.
  const auto withPicture = [](const Bytes& picture, Json entry) {
    Json manifest = manifestJson();
    manifest["thumbnail"] = entry;
    return fileOf(manifest, picture);
  };
  // An entry covering the whole picture: offset 0 and its full length.
  const auto whole = [](const Bytes& picture) {
    return tileJson(-1, 0, static_cast<std::int64_t>(picture.size()), 2);
  };
  Json brokenManifest = manifestJson();
  brokenManifest["thumbnail"] = whole(png);
  // The thumbnail entry and the picture stay good here, so a missing result comes from the
  // manifest being rejected as a whole.
  brokenManifest.erase("dpi");
  const std::int64_t n = static_cast<std::int64_t>(png.size());
  // For "past the end", offset 1 plus length n ends one byte beyond the data. For "overflowing", 1
  // + INT64_MAX does not fit in 64 signed bits, so a bounds check that simply adds the two would
  // go wrong. "Cut short" lies within the data but lacks the picture's last 20 bytes, and must
  // give nothing rather than part of a picture.
  struct Case {
    const char* name;
    Bytes file;
    int width;  // 0: no thumbnail
  } cases[] = {
      {"PNG", withPicture(png, whole(png)), 40},
      {"JPEG", withPicture(jpeg, whole(jpeg)), 40},
      {"other i and c", withPicture(png, tileJson(12, 0, n, 0)), 40},
      {"4,096 wide", withPicture(widestPng, whole(widestPng)), TiledContainer::kMaxPreviewSide},
      {"4,097 wide", withPicture(widePng, whole(widePng)), 0},
      {"past the end", withPicture(png, tileJson(-1, 1, n, 2)), 0},
      {"negative length", withPicture(png, tileJson(-1, 0, -1, 2)), 0},
      {"negative offset", withPicture(png, tileJson(-1, -1, n, 2)), 0},
      {"overflowing", withPicture(png, tileJson(-1, 1, INT64_MAX, 2)), 0},
      {"cut short", withPicture(png, tileJson(-1, 0, n - 20, 2)), 0},
      {"no thumbnail entry", fileOf(manifestJson(), png), 0},
      {"damaged manifest", fileOf(brokenManifest, png), 0},
      {"a picture, not a native file", png, 0},
      {"nothing", Bytes{}, 0},
  };
  // Bad input has to come back as an empty optional; an exception thrown for any case would fail
  // the test.
  for (const Case& c : cases) {
    const std::optional<Image> thumbnail = LumatelFile::thumbnail(c.file);
    if (c.width == 0) {
      EXPECT_FALSE(thumbnail.has_value()) << c.name;
    } else {
      ASSERT_TRUE(thumbnail.has_value()) << c.name;
      EXPECT_EQ(thumbnail->width(), c.width) << c.name;
    }
  }
}

}  // namespace
}  // namespace lumatel
