// The text and shape group: a text layer inside its box and in its colour, redrawn after an
// edit; a rectangle with stroke, glow and colour overlay effects; a star; gradient, pattern and
// solid fill layers. Every pixel is the renderer's composite; nothing is committed.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/selftest/CheckText.h"
#include "app/selftest/SelfTestGroups.h"
#include "engine/core/OmbrelColor.h"
#include "engine/core/RGBA.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/document/VectorRender.h"

namespace lumatel::LumatelSelfTest {
namespace {

// The content bounds of the text layer's raster; nothing when the layer or raster is missing.
std::optional<IRect> textBounds(const LumatelDocument& doc, const Uuid& id) {
  // Asks for the raster through the document's own cache, the same one that later edits have to
  // refresh.
  const std::optional<LumatelLayer> layer = doc.layer(id);
  if (!layer) return std::nullopt;
  const RenderCache::Raster raster =
      LumatelRenderer::contentRaster(*layer, doc.grid(), doc.cache());
  if (!raster) return std::nullopt;
  return raster->contentBounds();
}

// Sets the fields every kind of shape shares, including ones a rectangle or star may not need. The
// stroke is off, so the fill alone decides which pixels are covered.
ShapeSpec shapeSpec(ShapeKind kind, double x, double y, double w, double h, const RGBA& fill) {
  ShapeSpec spec(kind);
  spec.x = x;
  spec.y = y;
  spec.w = w;
  spec.h = h;
  spec.cornerRadius = 16;
  spec.sides = 6;
  spec.fillEnabled = true;
  spec.fillColor = fill;
  spec.strokeEnabled = false;
  spec.strokeColor = RGBA::white;
  spec.strokeWidth = 4;
  spec.rotation = 0;
  return spec;
}

// The centre and radius are fractions, with 0.5 as the middle; only the colours, angle and scale
// differ between the callers.
FillSpec fillSpec(FillKind kind, const RGBA& first, const RGBA& second, double angle,
                  double scale) {
  FillSpec spec(kind);
  spec.color1 = first;
  spec.color2 = second;
  spec.angle = angle;
  spec.centerX = 0.5;
  spec.centerY = 0.5;
  spec.radius = 0.5;
  spec.pattern = PatternKind::checker;
  spec.scale = scale;
  spec.reverse = false;
  return spec;
}

// Allows rounding of one step in each channel from pure, opaque blue.
bool deepBlue(const RGBA8& p) { return p[0] <= 1 && p[1] <= 1 && p[2] >= 254 && p[3] >= 254; }

}  // namespace

void textShapes(STest& t) {
  using LumatelRenderer::pixel;
  auto doc = std::make_shared<LumatelDocument>(400, 200, 72, OmbrelColor::white);
  TextSpec words("QARO");
  words.size = 80;
  words.color = RGBA(0, 0, 0, 1);
  words.x = 20;
  words.y = 20;
  const Uuid textID = doc->addText(words);

  const std::optional<IRect> first = textBounds(*doc, textID);
  const SizeF box = VectorRender::textSize(words);
  // The + 1 lets the drawn content begin one pixel before the text's origin: x 19 passes, 18 does
  // not. A missing raster makes the whole condition false before its bounds are read.
  const bool inBox = first && first->w >= 101 && first->h >= 41 && first->x + 1 >= 20 &&
                     first->x + 1 < 20 + box.width && first->y + 1 >= 20 &&
                     first->y + 1 < 20 + box.height;
  t.check(inBox, "Text layer draws the text inside its box (" + boundsText(first) + ")");

  int dark = 0;
  if (first) {
    // One composite read for the whole box: the same pixels as asking for each in turn.
    const RGBABuffer composite = LumatelRenderer::flatten(*doc);
    for (std::int64_t y = first->y; y < first->y + first->h; ++y) {
      for (std::int64_t x = first->x; x < first->x + first->w; ++x) {
        // The comparison adds 1 or 0. Red alone tells black text from the white page, and the
        // limit of 60 leaves out the paler edge pixels.
        dark += composite.pixel(x, y)[0] < 60;
      }
    }
  }
  // With no text bounds the count stays 0, so this check fails as well.
  t.check(dark >= 501, "Text shows in its color (" + std::to_string(dark) + " black pixels)");

  // Only the string changes, at the same size and place. Narrower bounds afterwards show that the
  // raster was made anew and not taken from the cache as it was.
  doc->update(textID, true, [](LumatelLayer& layer) {
    if (layer.text) layer.text->text = "Hi";
  });
  const std::optional<IRect> edited = textBounds(*doc, textID);
  t.check(first && edited && edited->w < first->w, "Editing the text re-draws it (still editable)");

  // Covers x 300 to 349 and y 100 to 139. The sample at (325, 120) is its middle, and (360, 120)
  // lies ten pixels beyond the right side, where the white page must remain.
  const Uuid shapeID =
      doc->addShape(shapeSpec(ShapeKind::rectangle, 300, 100, 50, 40, RGBA(0, 0, 1, 1)));
  const RGBA8 beside = pixel(*doc, 360, 120);
  t.check(deepBlue(pixel(*doc, 325, 120)) && beside[0] >= 254 && beside[1] >= 254 &&
              beside[2] >= 254 && beside[3] >= 254,
          "Rectangle shape fills exactly its area");

  doc->update(shapeID, true, [](LumatelLayer& layer) {
    layer.effects.strokeOn = true;
    layer.effects.strokeColor = RGBA(1, 0, 0, 1);
    layer.effects.strokeWidth = 4;
  });
  // A 4-pixel stroke outside the right edge takes x 350 to 353, so 352 must be red while the
  // middle keeps its blue.
  const RGBA8 stroke = pixel(*doc, 352, 120);
  t.check(stroke[0] >= 252 && stroke[1] <= 3 && stroke[2] <= 3 && stroke[3] >= 252 &&
              deepBlue(pixel(*doc, 325, 120)),
          "Outline stroke effect draws outside the shape");

  // The stroke is switched off first so that each check sees one effect alone.
  doc->update(shapeID, true, [](LumatelLayer& layer) {
    layer.effects.strokeOn = false;
    layer.effects.glowOn = true;
    layer.effects.glowColor = RGBA(1, 0.8, 0, 1);
    layer.effects.glowSize = 12;
  });
  // Six pixels past the edge, within the glow's size of 12. On a white page a yellow glow leaves
  // red high and lowers blue, so blue at 229 or less is the sign of the tint.
  const RGBA8 glow = pixel(*doc, 356, 120);
  t.check(glow[0] >= 231 && glow[2] <= 229, "Outer glow tints around the shape " + pixelText(glow));

  doc->update(shapeID, true, [](LumatelLayer& layer) {
    layer.effects.glowOn = false;
    layer.effects.overlayOn = true;
    layer.effects.overlayColor = RGBA(0, 1, 0, 1);
  });
  // The same middle pixel that was blue before must now be green, which shows the overlay
  // replacing the fill colour.
  const RGBA8 green = pixel(*doc, 325, 120);
  t.check(green[0] <= 2 && green[1] >= 253 && green[2] <= 2 && green[3] >= 253,
          "Color overlay recolors the shape");

  // The box runs from (10, 120) to (70, 180). Its middle, (40, 150), lies in the star; (12, 122)
  // is just inside the box's corner, where red must stay at the page's 255 and not drop to the
  // star's 64 or so.
  doc->addShape(shapeSpec(ShapeKind::star, 10, 120, 60, 60, RGBA(0.25, 0.55, 0.95, 1)));
  t.check(pixel(*doc, 40, 150)[2] >= 201 && pixel(*doc, 12, 122)[0] == 255,
          "Star shape draws points and leaves the corners empty");

  auto fills = std::make_shared<LumatelDocument>(100, 50, 72, OmbrelColor::white);
  // At angle 0 the ramp runs left to right. Over 100 pixels an even ramp gives about 6 at x 2 and
  // 249 at x 97, well within the limits of 19 and 236.
  fills->addFill(fillSpec(FillKind::linearGradient, RGBA::black, RGBA::white, 0, 32));
  t.check(pixel(*fills, 2, 25)[0] <= 19 && pixel(*fills, 97, 25)[0] >= 236,
          "Gradient fill layer goes from color 1 to color 2");

  // Lies on top of the gradient. With cells of 10 pixels, x 5 falls in the first, black cell and x
  // 15 in the next, white one; the gradient below would give only about 40 there.
  const Uuid fillID = fills->addFill(fillSpec(FillKind::pattern, RGBA::black, RGBA::white, 90, 10));
  t.check(pixel(*fills, 5, 5)[0] == 0 && pixel(*fills, 15, 5)[0] == 255,
          "Pattern fill layer (checker)");

  // Replaces the fill of the same layer, so the checker must disappear. The first colour times 255
  // is 51, 114.75 and 229.5; the tolerance of 1 accepts either rounding.
  fills->update(fillID, true, [](LumatelLayer& layer) {
    layer.fill = fillSpec(FillKind::solid, RGBA(0.2, 0.45, 0.9, 1), RGBA(1, 1, 1, 1), 90, 32);
  });
  const RGBA8 solidPixel = pixel(*fills, 50, 25);
  t.check(std::abs(solidPixel[0] - 51) <= 1 && std::abs(solidPixel[1] - 115) <= 1 &&
              std::abs(solidPixel[2] - 230) <= 1 && solidPixel[3] >= 254,
          "Solid color fill layer");
}

}  // namespace lumatel::LumatelSelfTest
