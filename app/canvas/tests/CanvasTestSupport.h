// What the canvas's tests share: a model with its own settings file, pictures to show, a
// renderer that counts what it is asked for, access to the canvas's drag and overlay state,
// and renders of a widget through QWidget::render.
#pragma once

#include <QImage>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/canvas/CanvasWidget.h"
#include "app/model/LumatelModel.h"
#include "app/model/tests/ModelTestSupport.h"
#include "engine/document/LumatelRenderer.h"

namespace lumatel {

struct CanvasWidgetTestAccess {
  static Drag& drag(CanvasWidget& canvas) { return canvas.drag_; }
  static CanvasWidget::ShapeLayer& preview(CanvasWidget& canvas) { return canvas.preview_; }
  static CanvasWidget::Ghost& ghost(CanvasWidget& canvas) { return canvas.ghost_; }
  static const CanvasWidget::ShapeLayer& dim(CanvasWidget& canvas) { return canvas.dim_; }
  static const CanvasWidget::ShapeLayer& antsWhite(CanvasWidget& canvas) {
    return canvas.antsWhite_;
  }
  static const CanvasWidget::ShapeLayer& antsBlack(CanvasWidget& canvas) {
    return canvas.antsBlack_;
  }
  static const CanvasWidget::ShapeLayer& handles(CanvasWidget& canvas) { return canvas.handles_; }
  static const CanvasWidget::ShapeLayer& cursorRing(CanvasWidget& canvas) {
    return canvas.cursorRing_;
  }
  static PointF& dragStart(CanvasWidget& canvas) { return canvas.dragStart_; }
  static PointF& dragNow(CanvasWidget& canvas) { return canvas.dragNow_; }
  static std::vector<PointF>& lassoPoints(CanvasWidget& canvas) { return canvas.lassoPoints_; }
  static std::vector<PointF>& polyPoints(CanvasWidget& canvas) { return canvas.polyPoints_; }
  static std::vector<PointF>& quickPoints(CanvasWidget& canvas) { return canvas.quickPoints_; }
  static PointF panStart(CanvasWidget& canvas) { return canvas.panStart_; }
  static bool& spaceDown(CanvasWidget& canvas) { return canvas.spaceDown_; }
  static const std::optional<CanvasWidget::TransformStart>& transformStart(CanvasWidget& canvas) {
    return canvas.transformStart_;
  }
  static const std::optional<RectF>& cropStart(CanvasWidget& canvas) { return canvas.cropStart_; }
  static int antsInterval(CanvasWidget& canvas) { return canvas.antsTimer_.interval(); }
};

// A press, drag or move at the view point, without keys.
inline PointerEvent pointerAt(PointF view) {
  PointerEvent event;
  event.location = view;
  return event;
}

// Passes every request to the real renderer (or answers with `answer` when set) and keeps
// what was asked.
struct CountingRenderer {
  std::vector<std::vector<int>> calls;
  std::function<std::map<int, Image>(const LumatelDocument&, std::span<const int>)> answer;

  CanvasWidget::TileRenderer renderer() {
    return [this](const LumatelDocument& document, std::span<const int> tiles) {
      calls.emplace_back(tiles.begin(), tiles.end());
      return answer ? answer(document, tiles) : LumatelRenderer::tileImages(document, tiles);
    };
  }
  std::vector<std::vector<int>> take() { return std::exchange(calls, {}); }
};

// Sets one premultiplied pixel of the buffer.
inline void setPixel(RGBABuffer& buffer, int x, int y, const RGBA8& pixel) {
  std::copy(pixel.begin(), pixel.end(), buffer.row(y) + static_cast<std::ptrdiff_t>(x) * 4);
}

// A buffer of one opaque colour.
inline RGBABuffer solidBuffer(int width, int height, OmbrelColor colour) {
  RGBABuffer buffer(width, height);
  buffer.fill(colour);
  return buffer;
}

// Counts a signal's emissions for as long as it lives.
struct SignalCount {
  template <class Sender, class Signal>
  SignalCount(Sender* sender, Signal signal) {
    connection = QObject::connect(sender, signal, [this] { ++count; });
  }
  ~SignalCount() { QObject::disconnect(connection); }
  int count = 0;
  QMetaObject::Connection connection;
};

// A session of a new picture of the size, filled with the colour (transparent without one).
inline DocSessionPtr pictureSession(int width, int height,
                                    std::optional<OmbrelColor> fill = std::nullopt,
                                    const std::string& name = "Picture") {
  auto document = std::make_shared<LumatelDocument>(width, height, 72, fill);
  return std::make_shared<DocSession>(document, name, std::nullopt);
}

// A session of the picture in the buffer.
inline DocSessionPtr pictureSession(const RGBABuffer& pixels) {
  auto document = std::make_shared<LumatelDocument>(pixels, 72, "Background");
  return std::make_shared<DocSession>(document, "Picture", std::nullopt);
}

// The widget as QWidget::render draws it, over transparency, at a device pixel ratio (a high
// density screen has 2).
inline QImage renderOf(QWidget& widget, int deviceRatio = 1) {
  QImage image(widget.size() * deviceRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(deviceRatio);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The model without its stores, its own settings file, a canvas attached.
struct CanvasFixture {
  FreshSettings settings;
  LumatelModel model{false};
  std::unique_ptr<CanvasWidget> canvas = std::make_unique<CanvasWidget>();
  CountingRenderer renderer;

  CanvasFixture() {
    canvas->setModel(&model);
    model.setCanvas(canvas->view());
    canvas->setTileRenderer(renderer.renderer());
  }

  // The session added to the model's and made current (the model shows it in the canvas).
  DocSessionPtr open(DocSessionPtr session) {
    model.updateSessions([&](LumatelModel::Sessions& sessions) { sessions.push_back(session); });
    model.setCurrentID(session->id());
    return session;
  }
};

}  // namespace lumatel
