// The canvas group: a real canvas widget, never shown, wired to a model with one picture and
// driven by synthesized mouse drags the way a user drives it.
#include <QColor>
#include <QImage>
#include <cmath>
#include <memory>
#include <string>

#include "app/canvas/CanvasWidget.h"
#include "app/model/DocSession.h"
#include "app/model/LumatelModel.h"
#include "app/model/Tool.h"
#include "app/selftest/SelfTestDrag.h"
#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestGroups.h"
#include "engine/core/OmbrelColor.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/document/ShapeSpec.h"
#include "engine/paint/BrushLibrary.h"

namespace lumatel::LumatelSelfTest {
namespace {

// A 400 by 300 picture at zoom 2 covers 800 by 600, which leaves 50 points spare in each
// direction.
constexpr int kViewWidth = 850;
constexpr int kViewHeight = 650;
constexpr int kDragSteps = 12;

bool opaqueRed(const RGBA8& p) { return near(p, {255, 0, 0, 255}, 1); }
bool opaqueBlue(const RGBA8& p) { return near(p, {0, 0, 255, 255}, 1); }

// A drag between two picture positions, in the view points the canvas gives for them now.
void dragPicture(CanvasWidget& canvas, PointF from, PointF to) {
  drag(canvas, canvas.viewPoint(from), canvas.viewPoint(to), kDragSteps);
}

// A missing layer or raster reads as transparent, so the colour checks fail instead of
// dereferencing nothing.
RGBA8 layerPixel(const LumatelDocument& doc, const Uuid& id, int x, int y) {
  const std::optional<LumatelLayer> layer = doc.layer(id);
  if (!layer || !layer->pixels) return {0, 0, 0, 0};
  return layer->pixels->pixel(x, y);
}

// The widget rendered as it paints, read in the middle: the white page, opaque.
void checkShown(STest& t, CanvasWidget& canvas) {
  QImage image(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
  // An image is null when its memory could not be allocated; that counts as a failed check and
  // ends the drawing part.
  if (image.isNull()) {
    t.check(false, "could not draw the canvas layer tree");
    return;
  }
  // A new QImage holds undefined bytes. Cleared to transparent, a canvas that paints nothing reads
  // alpha 0 and fails below.
  image.fill(Qt::transparent);
  canvas.render(&image);
  // fromRgba keeps the alpha, which the plain QColor constructor would drop.
  const QColor middle = QColor::fromRgba(image.pixel(kViewWidth / 2, kViewHeight / 2));
  t.check(middle.alphaF() > 0.99 && middle.redF() > 0.95 && middle.greenF() > 0.95 &&
              middle.blueF() > 0.95,
          "The canvas really shows the picture on screen (middle of the live layer tree is the "
          "white page, not empty/black)");
}

}  // namespace

// One model, document and widget serve the whole sequence, so each drag works on what the earlier
// ones left.
void canvas(STest& t) {
  LumatelModel model(false);
  auto doc = std::make_shared<LumatelDocument>(400, 300, 72, OmbrelColor::white);
  const auto session = std::make_shared<DocSession>(doc, "Canvas", std::nullopt);
  model.setSessions({session});
  model.setCurrentID(session->id());
  // Declared after the model, so it is destroyed first and never outlives the model it points to.
  CanvasWidget view;
  view.resize(kViewWidth, kViewHeight);
  view.setModel(&model);
  model.setCanvas(view.view());
  view.showSession(session);

  const double zoom = view.zoom();
  t.check(std::abs(zoom - 2.0) < 0.01, "A new picture is fitted to the canvas (zoom " +
                                           std::to_string(static_cast<int>(zoom * 100)) + "%)");
  checkShown(t, view);

  // Strokes need a layer of their own over the white page. Committing it now keeps its step apart
  // from the stroke's.
  const Uuid painted = doc->addPixelLayer();
  doc->commit("layer");
  model.setTool(Tool::brush);
  model.setPrimary(OmbrelColor(1, 0, 0, 1));
  // Fixed size and full opacity and hardness make the stroke's core pure red, which the near-exact
  // colour checks need.
  if (std::optional<BrushSettings> brush = BrushLibrary::named("Hard Round")) {
    brush->size = 12;
    brush->pressureSize = false;
    brush->opacity = 1.0;
    brush->hardness = 1.0;
    model.updateBrushes(
        [&](LumatelModel::Brushes& brushes) { brushes.insert_or_assign("brush", *brush); });
  }
  // The path crosses (100, 50), where the layer is read. The undo name shows that the drag ended
  // as a finished step.
  dragPicture(view, {50, 50}, {150, 50});
  t.check(opaqueRed(layerPixel(*doc, painted, 100, 50)) && doc->undoName() == "Brush Stroke",
          "Brush: a mouse drag paints one undo step at the right place");

  model.setTool(Tool::marquee);
  dragPicture(view, {200, 100}, {300, 200});
  // One pixel of slack covers positions rounded on the way between picture and view.
  const SelectionPtr selection = doc->selection();
  t.check(selection && std::abs(selection->bounds().w - 100) <= 1 &&
              std::abs(selection->bounds().h - 100) <= 1,
          "Rectangle Select: dragging selects 100×100");

  model.setTool(Tool::move);
  // The marquee from the previous step is dropped first, so the move concerns the layer as a
  // whole.
  model.deselect();
  // A drag of (30, 40) carries the red at (100, 50) to (130, 90), a spot the stroke at y 50 had
  // not touched.
  dragPicture(view, {100, 50}, {130, 90});
  t.check(opaqueRed(layerPixel(*doc, painted, 130, 90)) && doc->undoName() == "Move",
          "Move: dragging moves the layer by the drag distance");

  model.setTool(Tool::shape);
  ShapeSpec rectangle(ShapeKind::rectangle);
  rectangle.x = 0;
  rectangle.y = 0;
  rectangle.w = 100;
  rectangle.h = 100;
  rectangle.cornerRadius = 16;
  rectangle.sides = 6;
  rectangle.fillEnabled = true;
  rectangle.fillColor = RGBA(0.25, 0.55, 0.95, 1);
  rectangle.strokeEnabled = false;
  rectangle.strokeColor = RGBA(1, 1, 1, 1);
  rectangle.strokeWidth = 4;
  rectangle.rotation = 0;
  model.setShapeSpec(rectangle);
  // Differs from the fill colour in the spec on purpose: the check expects pure blue, so the
  // primary colour has to win.
  model.setPrimary(OmbrelColor(0, 0, 1, 1));
  // The probe at (300, 240) is the centre of this drag and lies outside the spec's own 100 by 100
  // box at the origin, so the drag must set the shape's place.
  dragPicture(view, {250, 200}, {350, 280});
  const std::optional<LumatelLayer> active = doc->activeLayer();
  t.check(active && active->kind == LumatelLayerKind::shape &&
              opaqueBlue(LumatelRenderer::pixel(*doc, 300, 240)),
          "Shape tool: dragging draws a blue rectangle layer");
}

}  // namespace lumatel::LumatelSelfTest
