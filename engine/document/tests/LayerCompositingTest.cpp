/*
 * Runs the operations that turn layers into pixels (rasterize, merge down, flatten and stamp) on
 * small layer trees and compares the document before and after. A table holds one tree, one
 * operation and its expected outcome per row, and a single test walks through it. For each row the
 * test renders the canvas first, performs the operation, then checks whether anything changed,
 * whether the picture held and what the resulting layers look like. Many rows turn on one
 * question: which properties are baked into the pixels and reset, and which stay on the layer and
 * so must not be baked as well.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/document/tests/LayerTreeFixture.h"
#include "engine/document/tests/RendererFixture.h"

namespace lumatel {
namespace {

const TileGrid kGrid(300, 300);

// Layers of the fixture documents, named; every pixel layer covers part of the canvas.
LumatelLayer painted(const std::string& name, const IRect& rect, const RGBA8& bytes) {
  LumatelLayer layer = pixelLayerOf(name, paintedRaster(kGrid, rect, bytes));
  layer.name = name;
  return layer;
}

// Takes the layer by value and returns the edited copy, so a changed layer can be written inline
// in the list of a tree.
LumatelLayer with(LumatelLayer layer, const std::function<void(LumatelLayer&)>& edit) {
  edit(layer);
  return layer;
}

LumatelLayer background() { return painted("Back", {0, 0, 300, 300}, {240, 230, 20, 255}); }
// Stops at x = 200, leaving the right third of the canvas clear. Probes at x = 250 use this to see
// what happens outside the layer.
LumatelLayer lower() { return painted("Lower", {0, 0, 200, 300}, {0, 100, 200, 255}); }
// Half-transparent red in premultiplied bytes. It overlaps Lower from x = 100 to 199 and goes
// beyond it from 200 to 299, so one layer serves both the blending and the clipping cases.
LumatelLayer upper() { return painted("Upper", {100, 50, 200, 100}, {128, 0, 0, 128}); }

LumatelLayer namedAs(LumatelLayer layer, const std::string& name) {
  layer.name = name;
  return layer;
}

LumatelLayer blackText() {
  LumatelLayer text(Uuid::random(), "Text", LumatelLayerKind::text);
  text.text = TextSpec("Qaro");
  // Opaque ink, so a rasterized text can reach alpha 255 unless some opacity was baked into it.
  text.text->color = RGBA::black;
  text.text->size = 96;
  return text;
}

int highestAlpha(const TileSet& raster) {
  int most = 0;
  for (int y = 0; y < raster.grid().height(); ++y) {
    for (int x = 0; x < raster.grid().width(); ++x) most = std::max<int>(most, raster.alpha(x, y));
  }
  return most;
}

int maxDiff(const RGBABuffer& a, const RGBABuffer& b) {
  // 999 is more than two bytes can differ by, so buffers of different sizes fail any tolerance
  // used here.
  if (a.width() != b.width() || a.height() != b.height()) return 999;
  int most = 0;
  for (std::size_t i = 0; i < a.byteCount(); ++i) {
    most = std::max(most, std::abs(a.data()[i] - b.data()[i]));
  }
  return most;
}

// One row of the table. The operand is also made the active layer, which is what lets a check see
// whether the active layer moved or stayed.
struct Case {
  const char* name;
  // A function rather than a finished list, so the layers are built when the row runs and not
  // while the table is set up.
  std::function<std::vector<LumatelLayer>()> tree;
  std::string operand;  // the layer the operation is given; "?" for an id no layer has
  enum Operation { rasterize, mergeDown, flatten, stamp } operation;
  // When false, the document must keep its fingerprint and active layer and mark no tiles. When
  // true, every tile must be marked.
  bool changes;
  bool samePicture;  // the canvas looks the same afterwards (to 1 in each byte)
  // Left empty in rows that need no further check; the test looks before calling it, since calling
  // an empty std::function throws.
  std::function<void(const TreeDocument&)> check = {};
};

// Throws on a document without layers. It does not check that there is just one, so the caller
// compares the count itself.
const LumatelLayer& only(const LumatelDocument& document) { return document.layers().at(0); }

// Rows where nothing may change stand beside the ones that do the work, because a refused
// operation must leave no trace. The checks use layers()[1] for a merge result: the background is
// at index 0 and the merged layer takes the place above it.
const Case kCases[] = {
    {"rasterizing a pixel layer", [] { return layersOf(background()); }, "Back", Case::rasterize,
     false, true},
    {"rasterizing an adjustment",
     [] {
       return layersOf(background(),
                       namedAs(adjustmentLayerOf(AdjustmentSpec(AdjustmentType::invert)), "Adj"));
     },
     "Adj", Case::rasterize, false, true},
    {"rasterizing an unknown id", [] { return layersOf(background()); }, "?", Case::rasterize,
     false, true},
    {"rasterizing a group keeps its mask, opacity and mode, not its fill opacity",
     [] {
       LumatelLayer group =
           namedAs(groupLayerOf(layersOf(lower(), upper()), BlendMode::multiply, 0.8), "Group");
       // Goes from 0.3 to 1 while the picture must hold, so the new pixels have to account for any
       // effect it had on the group.
       group.fillOpacity = 0.3;
       // Covers columns 0 to 49. It stays on the layer as a mask, so baking it into the pixels as
       // well would apply it twice.
       group.mask = paintedRaster(kGrid, {0, 0, 50, 300}, {255, 255, 255, 255});
       return layersOf(background(), group);
     },
     "Group", Case::rasterize, true, true,
     [](const TreeDocument& t) {
       const LumatelLayer g = *t.document.layer(t.id("Group"));
       EXPECT_EQ(g.kind, LumatelLayerKind::pixel);
       EXPECT_TRUE(g.children.empty());
       EXPECT_TRUE(g.mask);
       EXPECT_EQ(g.opacity, 0.8);
       EXPECT_EQ(g.blendMode, BlendMode::multiply);
       EXPECT_EQ(g.fillOpacity, 1);
       EXPECT_EQ(g.version, 1);
       EXPECT_EQ(t.activeName(), "Group");  // unchanged
     }},
    {"rasterizing a hidden group gives a hidden layer holding its content",
     [] {
       return layersOf(background(), with(namedAs(groupLayerOf(layersOf(upper())), "Group"),
                                          [](LumatelLayer& l) { l.isVisible = false; }));
     },
     "Group", Case::rasterize, true, true,
     [](const TreeDocument& t) {
       const LumatelLayer g = *t.document.layer(t.id("Group"));
       EXPECT_FALSE(g.isVisible);
       // The picture check says little here, because a hidden layer adds nothing before or after.
       // This probe inside Upper shows that the content was rendered although the group is hidden.
       EXPECT_EQ(g.pixels->pixel(150, 60), (RGBA8{128, 0, 0, 128}));
     }},
    {"rasterizing a text at half opacity in multiply gives pixels at full strength",
     [] {
       LumatelLayer text = blackText();
       text.opacity = 0.5;
       text.blendMode = BlendMode::multiply;
       text.effects.shadowOn = true;
       return layersOf(background(), text);
     },
     "Text", Case::rasterize, true, true,
     [](const TreeDocument& t) {
       const LumatelLayer l = *t.document.layer(t.id("Text"));
       EXPECT_EQ(l.kind, LumatelLayerKind::pixel);
       EXPECT_FALSE(l.text);
       // The shadow is now part of the pixels. Left switched on, it would be drawn a second time
       // around the rasterized text.
       EXPECT_FALSE(l.effects.any());
       EXPECT_EQ(l.opacity, 0.5);
       EXPECT_EQ(l.blendMode, BlendMode::multiply);
       // Opacity stays on the layer as 0.5. Had it been baked in too, alpha would stop near 128
       // and the text would be dimmed twice.
       EXPECT_EQ(highestAlpha(*l.pixels), 255);
     }},
    {"rasterizing a text with a shadow at fill opacity 0.5 keeps the picture",
     [] {
       LumatelLayer text = blackText();
       text.fillOpacity = 0.5;
       text.effects.shadowOn = true;
       return layersOf(background(), text);
     },
     "Text", Case::rasterize, true, true,
     [](const TreeDocument& t) {
       const LumatelLayer l = *t.document.layer(t.id("Text"));
       // Fill opacity is handled the other way round from opacity: it is baked into the pixels and
       // reset, since it had been in force together with the shadow.
       EXPECT_EQ(l.fillOpacity, 1);
       // Half of 255 is about 128, so a peak above 100 shows the text was baked in at about half
       // strength and not lost.
       EXPECT_GT(highestAlpha(*l.pixels), 100);
     }},
    {"rasterizing a hidden shape gives a hidden layer holding the shape",
     [] {
       LumatelLayer shape(Uuid::random(), "Shape", LumatelLayerKind::shape);
       shape.shape = ShapeSpec(ShapeKind::rectangle);
       shape.isVisible = false;
       return layersOf(background(), shape);
     },
     "Shape", Case::rasterize, true, true,
     [](const TreeDocument& t) {
       const LumatelLayer l = *t.document.layer(t.id("Shape"));
       EXPECT_FALSE(l.isVisible);
       // The row sets neither colour nor position, so these bytes and the covered point come from
       // the defaults of ShapeSpec.
       EXPECT_EQ(l.pixels->pixel(50, 50), (RGBA8{64, 140, 242, 255}));
     }},
    {"merging the bottom layer", [] { return layersOf(background(), upper()); }, "Back",
     Case::mergeDown, false, true},
    {"merging onto a group",
     [] { return layersOf(namedAs(groupLayerOf(layersOf(lower())), "Group"), upper()); }, "Upper",
     Case::mergeDown, false, true},
    {"merging onto an adjustment",
     [] {
       return layersOf(background(),
                       namedAs(adjustmentLayerOf(AdjustmentSpec(AdjustmentType::invert)), "Adj"),
                       upper());
     },
     "Upper", Case::mergeDown, false, true},
    {"merging onto a hidden layer",
     [] {
       // Visible content merged into a hidden layer would vanish from the canvas, so the merge is
       // refused.
       return layersOf(background(), with(lower(), [](LumatelLayer& l) { l.isVisible = false; }),
                       upper());
     },
     "Upper", Case::mergeDown, false, true},
    {"merging onto a half-opaque normal layer bakes its opacity",
     [] {
       return layersOf(background(), with(lower(), [](LumatelLayer& l) { l.opacity = 0.5; }),
                       upper());
     },
     "Upper", Case::mergeDown, true, true,
     [](const TreeDocument& t) {
       const LumatelDocument& d = t.document;
       ASSERT_EQ(d.layers().size(), 2u);
       const LumatelLayer& merged = d.layers()[1];
       // The lower layer survives and takes in the upper one: it keeps its id and name, the upper
       // id disappears, and the active layer moves down to it.
       EXPECT_EQ(merged.id, t.id("Lower"));
       EXPECT_EQ(merged.name, "Lower");
       EXPECT_EQ(merged.opacity, 1);
       EXPECT_EQ(merged.version, 1);
       // Outside Upper, so this is Lower alone at half strength: {0, 100, 200, 255} becomes {0,
       // 50, 100, 128}, with 127.5 rounded up. Opacity then returns to 1, or it would be applied
       // again.
       EXPECT_EQ(merged.pixels->pixel(10, 10), (RGBA8{0, 50, 100, 128}));
       EXPECT_FALSE(d.layer(t.id("Upper")));
       EXPECT_EQ(t.activeName(), "Lower");
     }},
    {"merging onto a screen layer keeps its mode and opacity",
     [] {
       return layersOf(background(),
                       with(lower(),
                            [](LumatelLayer& l) {
                              l.blendMode = BlendMode::screen;
                              l.opacity = 0.7;
                              l.fillOpacity = 0.6;
                              l.mask = paintedRaster(kGrid, {0, 0, 30, 300}, {255, 255, 255, 255});
                            }),
                       upper());
     },
     "Upper", Case::mergeDown, true, false,
     [](const TreeDocument& t) {
       // Mode and opacity stay on the merged layer, while fill opacity and mask are baked in and
       // cleared. Upper is now blended by screen along with Lower, which is why this row does not
       // expect the same picture.
       const LumatelLayer& merged = t.document.layers()[1];
       EXPECT_EQ(merged.blendMode, BlendMode::screen);
       EXPECT_EQ(merged.opacity, 0.7);
       EXPECT_EQ(merged.fillOpacity, 1);
       EXPECT_FALSE(merged.mask);
     }},
    {"merging a clipped layer keeps only what lies inside the lower layer",
     [] {
       return layersOf(background(), lower(),
                       with(upper(), [](LumatelLayer& l) { l.isClipping = true; }));
     },
     "Upper", Case::mergeDown, true, true,
     [](const TreeDocument& t) {
       const LumatelLayer& merged = t.document.layers()[1];
       EXPECT_FALSE(merged.isClipping);
       // Inside Upper but to the right of Lower, where clipping left nothing to see. The merged
       // layer must be clear here, because it is no longer clipped itself.
       EXPECT_EQ(merged.pixels->pixel(250, 60), (RGBA8{0, 0, 0, 0}));
     }},
    {"merging a hidden layer adds nothing; the merged layer stays visible",
     [] {
       return layersOf(background(), lower(),
                       with(upper(), [](LumatelLayer& l) { l.isVisible = false; }));
     },
     "Upper", Case::mergeDown, true, true,
     [](const TreeDocument& t) {
       const LumatelLayer& merged = t.document.layers()[1];
       EXPECT_TRUE(merged.isVisible);
       // In the overlap of both layers. Had the hidden Upper been mixed in, the result would be
       // near {128, 50, 100, 255}.
       EXPECT_EQ(merged.pixels->pixel(150, 60), (RGBA8{0, 100, 200, 255}));
     }},
    {"merging an adjustment down adjusts the lower layer alone",
     [] {
       return layersOf(background(), lower(),
                       namedAs(adjustmentLayerOf(AdjustmentSpec(AdjustmentType::invert)), "Adj"));
     },
     "Adj", Case::mergeDown, true, false,
     [](const TreeDocument& t) {
       const LumatelLayer& merged = t.document.layers()[1];
       // Each colour byte is inverted, 255 - 100 = 155 for green, and alpha stays. The adjustment
       // used to act on the background as well and now reaches Lower alone, so the canvas looks
       // different.
       EXPECT_EQ(merged.pixels->pixel(10, 10), (RGBA8{255, 155, 55, 255}));
       EXPECT_EQ(merged.pixels->pixel(250, 10), (RGBA8{0, 0, 0, 0}));
     }},
    {"flattening keeps transparency and drops hidden layers",
     [] { return layersOf(lower(), with(upper(), [](LumatelLayer& l) { l.isVisible = false; })); },
     "", Case::flatten, true, true,
     [](const TreeDocument& t) {
       const LumatelLayer& flat = only(t.document);
       EXPECT_EQ(t.document.layers().size(), 1u);
       EXPECT_EQ(flat.name, "Background");
       EXPECT_EQ(flat.kind, LumatelLayerKind::pixel);
       // Hidden Upper was the one layer covering this point. It stays transparent: despite its
       // name, the flattened layer is not filled with an opaque colour.
       EXPECT_EQ(flat.pixels->pixel(250, 60), (RGBA8{0, 0, 0, 0}));
       EXPECT_EQ(t.document.activeID(), flat.id);
     }},
    {"stamping from inside a group puts the stamp on top of the document",
     [] {
       return layersOf(background(), namedAs(groupLayerOf(layersOf(lower(), upper())), "Group"));
     },
     "Upper", Case::stamp, true, true,
     [](const TreeDocument& t) {
       const LumatelDocument& d = t.document;
       ASSERT_EQ(d.layers().size(), 3u);
       EXPECT_EQ(d.layers()[2].name, "Stamp 1");
       EXPECT_EQ(d.activeID(), d.layers()[2].id);
       // The span takes the two layers below the stamp and leaves out the stamp itself, so the
       // expected pixels come from a separate render of what was visible before.
       EXPECT_EQ(d.layers()[2].pixels->fingerprint(),
                 TileSet::from(LumatelRenderer::flatten(std::span(d.layers().data(), 2), d))
                     .fingerprint());
     }},
};

TEST(LayerCompositingTest, OperationsLeaveTheirLayersAsDefined) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // An empty name is passed for rows that name no existing layer, since there is none to make
    // active.
    TreeDocument tree(c.tree(), c.operand == "?" || c.operand.empty() ? "" : c.operand);
    LumatelDocument& document = tree.document;
    const std::uint64_t fingerprint = document.fingerprint();
    const std::optional<Uuid> active = document.activeID();
    // Rendered before the operation, as nothing of the old layers may be left afterwards to
    // compare with.
    const RGBABuffer before = LumatelRenderer::flatten(document);
    const Uuid operand =
        c.operand == "?" || c.operand.empty() ? Uuid::random() : tree.id(c.operand);
    switch (c.operation) {
      case Case::rasterize:
        document.rasterize(operand);
        break;
      case Case::mergeDown:
        document.mergeDown(operand);
        break;
      case Case::flatten:
        document.flattenImage();
        break;
      case Case::stamp:
        document.stampVisible();
        break;
    }
    if (!c.changes) {
      EXPECT_EQ(document.fingerprint(), fingerprint);
      EXPECT_EQ(document.activeID(), active);
      EXPECT_TRUE(document.dirtyTiles().empty());
    } else {
      // Marks the whole canvas even where few pixels differ, as when a hidden layer is merged.
      EXPECT_EQ(document.dirtyTiles().size(), static_cast<std::size_t>(document.grid().count()));
    }
    if (c.samePicture) {
      // Baking rounds to bytes once more than drawing the layers live, so a difference of 1 is
      // accepted.
      EXPECT_LE(maxDiff(LumatelRenderer::flatten(document), before), 1);
    }
    if (c.check) c.check(tree);
  }
}

TEST(LayerCompositingTest, StampsAreNumberedAndIncludeEarlierStamps) {
  TreeDocument tree(layersOf(background(), lower(), upper()), "Lower");
  LumatelDocument& document = tree.document;
  const Uuid first = document.stampVisible();
  // Hides a layer below the first stamp. That stamp is opaque all over, as the background is, so
  // nothing beneath it can show through.
  document.update(tree.id("Upper"), true, [](LumatelLayer& l) { l.isVisible = false; });
  const Uuid second = document.stampVisible();
  EXPECT_EQ(document.layer(first)->name, "Stamp 1");
  EXPECT_EQ(document.layer(second)->name, "Stamp 2");
  // The first stamp still shows the hidden layer, so the second does too.
  EXPECT_EQ(document.layer(second)->pixels->fingerprint(),
            document.layer(first)->pixels->fingerprint());
}

TEST(LayerCompositingTest, TileImagesAreTheRenderersImages) {
  TreeDocument tree(layersOf(background(), upper()), "Upper");
  // Out of order on purpose, and 7 lies outside the four tiles, 0 to 3, of this canvas. It is
  // skipped, which leaves two images.
  const std::vector<int> tiles{1, 0, 7};
  const std::map<int, Image> images = tree.document.tileImages(tiles);
  ASSERT_EQ(images.size(), 2u);
  // Tile 1 is the right-hand one in the top row and is cut at the canvas edge: 300 - 256 = 44.
  EXPECT_EQ(images.at(1).width(), 44);
  EXPECT_TRUE(tree.document.dirtyTiles().empty());
}

}  // namespace
}  // namespace lumatel
