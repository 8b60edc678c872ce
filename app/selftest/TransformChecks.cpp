// The transform group: free, perspective and warp transforms of a red square, a layer move,
// and the crop, image size, canvas size and rotation of the whole picture.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

#include "app/selftest/CheckText.h"
#include "app/selftest/SelfTestGroups.h"
#include "engine/core/OmbrelColor.h"
#include "engine/document/LumatelDocument.h"
#include "engine/tools/TransformSession.h"

namespace lumatel::LumatelSelfTest {
namespace {

// Holds the layer by id, not by pointer, so bounds() and the checks look it up again after each
// edit, undo or crop and read what the document holds at that moment.
struct Square {
  std::shared_ptr<LumatelDocument> doc;
  Uuid id;
};

// A white 200 x 160 picture with the layer "Sq" above it: an opaque red 20 x 20 square at
// (40, 40), committed as the step "sq".
Square squareDoc() {
  auto doc = std::make_shared<LumatelDocument>(200, 160, 72, OmbrelColor::white);
  LumatelLayer square = LumatelLayer::pixelLayer("Sq", doc->grid());
  for (int y = 40; y <= 59; ++y) {
    for (int x = 40; x <= 59; ++x) square.pixels->setPixel(x, y, {255, 0, 0, 255});
  }
  // Read before the push, because after std::move the local layer is moved-from and its fields
  // can't be relied on.
  const Uuid id = square.id;
  doc->layers().push_back(std::move(square));
  doc->setActiveID(id);
  // The undo in transforms() is expected to land on this state, with the square untouched.
  doc->commit("sq");
  return {doc, id};
}

// Empty when the layer is gone or has no pixels. An empty optional is unequal to every IRect, so a
// check written as bounds(s) == IRect{...} then fails instead of crashing.
std::optional<IRect> bounds(const Square& s) {
  const std::optional<LumatelLayer> layer = s.doc->layer(s.id);
  if (!layer || !layer->pixels) return std::nullopt;
  return layer->pixels->contentBounds();
}

// Opens a transform on the square, lets `edit` set it up and applies it; false when no
// transform could be opened.
template <class Edit>
bool transform(const Square& s, Edit&& edit) {
  const std::shared_ptr<TransformSession> session = s.doc->beginTransform(s.id, false);
  if (!session) return false;
  edit(*session);
  // The session only holds the settings until this call hands them to the document. No commit is
  // made here: a caller that wants to undo the transform as its own step commits afterwards.
  s.doc->applyTransform(*session);
  return true;
}

// t applied about the point: moved there from the origin, transformed, moved back.
AffineTransform about(double x, double y, const AffineTransform& t) {
  // The left operand acts first. For a scale of 2 about (40, 40), the point (60, 60) goes to (20,
  // 20), then (40, 40), then (80, 80), while (40, 40) stays where it is.
  return AffineTransform::translation(-x, -y).concatenating(t).concatenating(
      AffineTransform::translation(x, y));
}

// How many of the 16 x 16 pixels inside the square's rim pass the test.
template <class Test>
int innerCount(Test&& passes) {
  int count = 0;
  // 42 to 57 leaves out a two-pixel rim of the square's 40 to 59, so edge blending can't lower the
  // count. A full count is 16 x 16 = 256, the number the callers compare with.
  for (int y = 42; y <= 57; ++y) {
    for (int x = 42; x <= 57; ++x) count += passes(x, y);
  }
  return count;
}

bool within(std::int64_t value, std::int64_t expected, std::int64_t tolerance) {
  return std::abs(value - expected) <= tolerance;
}

}  // namespace

// Each block builds its own document, so one block's edits can't reach the next. Inside a block
// the steps build on each other and their order matters.
void transforms(STest& t) {
  {
    const Square s = squareDoc();
    const bool opened = transform(s, [](TransformSession& session) {
      // Scaling about the square's top-left corner keeps x at 40 while each side grows from 20 to
      // 40; the check allows one pixel either way.
      session.setAffine(about(40, 40, AffineTransform::scale(2, 2)));
    });
    // Gives the scale its own step, so that the undo below takes back the scale and leaves the
    // square in place for the rotation.
    s.doc->commit("scale");
    const std::optional<IRect> b = bounds(s);
    t.check(opened && b && within(b->w, 40, 1) && within(b->h, 40, 1) && within(b->x, 40, 1),
            "Free Transform: scaling ×2 makes a 40×40 square (" + boundsText(b) + ")");

    s.doc->undo();
    t.check(bounds(s) == IRect{40, 40, 20, 20}, "Undo puts the transform back");

    const bool turned = transform(s, [](TransformSession& session) {
      // (50, 50) is the square's centre. Its diagonal is 20 x √2, about 28.3, and the limits of 27
      // and 31 leave room for partly covered edge pixels.
      session.setAffine(about(50, 50, AffineTransform::rotation(std::numbers::pi / 4)));
    });
    const std::optional<IRect> r = bounds(s);
    const std::int64_t w = r ? r->w : 0;
    t.check(turned && w >= 27 && w <= 31,
            "Free Transform: rotating 45° widens the bounds to ≈28 px (" + std::to_string(w) + ")");
  }
  {
    const Square s = squareDoc();
    // Only the mode is set and no corner is moved, so the resampling should give back the same
    // square.
    const bool opened = transform(
        s, [](TransformSession& session) { session.setMode(TransformMode::perspective); });
    const std::optional<LumatelLayer> layer = s.doc->layer(s.id);
    int count = 0;
    if (opened && layer && layer->pixels) {
      const RGBABuffer pixels = layer->pixels->toBuffer();
      count = innerCount([&](int x, int y) {
        const RGBA8 p = pixels.pixel(x, y);
        return p[0] > 240 && p[3] > 240;
      });
    }
    t.check(count == 256,
            "Perspective (untouched) keeps every inner pixel (" + std::to_string(count) + "/256)");
  }
  {
    const Square s = squareDoc();
    const bool opened = transform(s, [](TransformSession& session) {
      session.setMode(TransformMode::perspective);
      // The corners run clockwise from the top left, and only the first stays put. The new bottom
      // edge slopes from (40, 60) to (100, 100).
      session.setCorners({PointF{40, 40}, PointF{100, 40}, PointF{100, 100}, PointF{40, 60}});
    });
    const std::optional<IRect> b = bounds(s);
    const std::optional<LumatelLayer> layer = s.doc->layer(s.id);
    // On that slope the edge lies near y = 96.7 at x = 95 and near y = 63.3 at x = 45. So (95, 90)
    // must be red and (45, 90) must be transparent.
    const bool shaped = opened && b && layer && layer->pixels && within(b->x + b->w, 100, 1) &&
                        within(b->y + b->h, 100, 1) && layer->pixels->pixel(95, 90)[0] >= 201 &&
                        layer->pixels->pixel(45, 90)[3] == 0;
    t.check(shaped,
            "Perspective: dragged corners reshape the square into the new four-sided shape (" +
                boundsText(b) + ")");
  }
  {
    const Square s = squareDoc();
    const bool opened =
        transform(s, [](TransformSession& session) { session.setMode(TransformMode::warp); });
    const std::optional<LumatelLayer> layer = s.doc->layer(s.id);
    const int count =
        opened && layer && layer->pixels
            ? innerCount([&](int x, int y) { return layer->pixels->pixel(x, y)[0] > 240; })
            : 0;
    t.check(count == 256,
            "Warp with untouched points keeps the picture (" + std::to_string(count) + "/256)");
  }
  {
    const Square s = squareDoc();
    const bool opened = transform(s, [](TransformSession& session) {
      session.setMode(TransformMode::warp);
      // A copy of the net: the moved points reach the session only through setWarp().
      TransformSession::WarpNet net = session.warp();
      net[15] = {net[15].x + 20, net[15].y + 20};
      net[5] = {net[5].x + 6, net[5].y};
      session.setWarp(net);
    });
    const std::optional<IRect> b = bounds(s);
    // The square ended at 60, so a corner pulled by 20 should end near 80, and 78 is enough. The
    // left and top edges must stay at 40.
    t.check(
        opened && b && b->x + b->w >= 78 && b->y + b->h >= 78 && within(b->x, 40, 1) &&
            within(b->y, 40, 1),
        "Warp: pulling the bottom-right point stretches that corner only (" + boundsText(b) + ")");
  }
  {
    const Square s = squareDoc();
    s.doc->offsetLayer(s.id, 30, -10);
    t.check(bounds(s) == IRect{70, 30, 20, 20}, "Move: the layer moves by exactly (30, −10)");
  }
  {
    const Square s = squareDoc();
    LumatelDocument& doc = *s.doc;
    // The crop's origin becomes the new (0, 0), so the square moves from 40 to 40 - 30 = 10 both
    // ways. The three steps below start from this 100 x 80 picture.
    doc.crop({30, 30, 100, 80});
    t.check(doc.width() == 100 && doc.height() == 80 && bounds(s) == IRect{10, 10, 20, 20},
            "Crop: new size 100×80 and the content shifts with it");

    doc.resizeImage(200, 160);
    const std::optional<IRect> resized = bounds(s);
    t.check(doc.width() == 200 && resized && within(resized->w, 40, 2),
            "Image Size ×2 resamples every layer");

    // The resize left the square at about x = 20. A horizontal anchor of 0 puts all 60 new columns
    // on the right, so x must not change.
    doc.resizeCanvas(260, 160, 0, 0.5);
    const std::optional<IRect> widened = bounds(s);
    t.check(doc.width() == 260 && widened && within(widened->x, 20, 2),
            "Canvas Size adds space on the right (anchor left)");

    doc.rotate(1);
    t.check(doc.width() == 160 && doc.height() == 260, "Rotate 90° swaps width and height");
  }
}

}  // namespace lumatel::LumatelSelfTest
