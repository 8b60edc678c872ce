// Offscreen rendering of one view into a PNG file, for the screenshot generator.
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPen>
#include <QSaveFile>
#include <QTimer>
#include <QTransform>
#include <QWidget>

#include "app/canvas/CanvasWidget.h"
#include "app/kit/KitShadow.h"
#include "app/kit/ModelView.h"
#include "app/model/LumatelModel.h"
#include "app/selftest/ScreenSnapshots.h"
#include "app/window/MainView.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel::ScreenSnapshots {
namespace {

// Together these make each render wait at least about 6 * 150 = 900 ms.
constexpr int kSettlePasses = 6;
constexpr int kSettleMilliseconds = 150;

// The page under the drawn picture: grey, with the shadow the canvas casts, 5 points down.
const ShadowSpec kPageShadow{QColor::fromRgbF(0, 0, 0, 0.65), 16, QPointF(0, 5)};
const QColor kPageGrey = QColor::fromRgbF(0.8, 0.8, 0.8);

// The canvas inside `host` that the model holds as its canvas, or none.
CanvasWidget* modelCanvas(QWidget& host, LumatelModel* model) {
  // Matching by the view object, not by taking the first canvas found, picks the right widget when
  // the host contains several.
  if (model == nullptr) return nullptr;
  const std::shared_ptr<CanvasView> held = model->canvas();
  if (!held) return nullptr;
  for (CanvasWidget* canvas : host.findChildren<CanvasWidget*>()) {
    if (canvas->view() == held) return canvas;
  }
  return nullptr;
}

// findChildren() leaves out the host itself, so it is put in front to be synced too. The two casts
// are independent because a widget may be a ModelSyncing, a MainView, both or neither.
void syncModelViews(QWidget& host) {
  QList<QWidget*> widgets = host.findChildren<QWidget*>();
  widgets.prepend(&host);
  for (QWidget* widget : widgets) {
    if (auto* view = dynamic_cast<ModelSyncing*>(widget)) view->syncNow();
    if (auto* main = qobject_cast<MainView*>(widget)) main->syncNow();
  }
}

// Delivers the layout requests already queued for any widget, then activates the host's own
// layout, so sizes are current without waiting for the event loop.
void activateLayouts(QWidget& host) {
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (QLayout* layout = host.layout()) layout->activate();
}

// Each pass lets the event loop run, so timers and queued calls get their turn, then lays out,
// syncs and fits. The canvas is looked up again after every sync, which finds one that has only
// just appeared, and fit() comes last so that it works with the new size. Without a model the
// canvas steps are skipped.
void settle(QWidget& host, LumatelModel* canvasModel) {
  activateLayouts(host);
  for (int pass = 0; pass < kSettlePasses; ++pass) {
    QEventLoop loop;
    QTimer::singleShot(kSettleMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    activateLayouts(host);
    syncModelViews(host);
    if (CanvasWidget* canvas = modelCanvas(host, canvasModel)) {
      canvas->fit();
      canvas->refresh();
    }
  }
}

// From document pixels (y down) to the host's pixels, as the canvas paints them: into the
// plane (y up), through the view transform to view points, to the canvas's logical pixels and
// across into the host.
QTransform documentToHost(const CanvasWidget& canvas, const QWidget& host, double docHeight) {
  // Flips y: in a document 1000 pixels high, y 0 becomes 1000 and y 1000 becomes 0.
  const QTransform toPlane(1, 0, 0, -1, 0, docHeight);
  const QTransform toView = toQTransform(canvas.viewTransform());
  const double s = canvas.interfaceScale();
  // Scales and flips back. With a scale of 1.5 and a canvas 600 high, the view point (100, 100)
  // lands at (150, 450).
  const QTransform toWidget(s, 0, 0, -s, 0, canvas.height());
  const QPoint offset = canvas.mapTo(&host, QPoint(0, 0));
  // Qt applies the left factor first, so this order is the path from document to host and must not
  // be rearranged.
  return toPlane * toView * toWidget * QTransform::fromTranslate(offset.x(), offset.y());
}

// Paints over whatever the host's own rendering left in the canvas area, so it has to run after
// that. If there is no canvas, document or flattened picture, the capture stays as it was.
void drawCanvasPicture(QImage& capture, QWidget& host, LumatelModel* canvasModel) {
  CanvasWidget* canvas = modelCanvas(host, canvasModel);
  if (canvas == nullptr) return;
  const LumatelDocument* doc = canvas->doc();
  if (doc == nullptr) return;
  const std::optional<Image> flattened = doc->flattenedImage();
  if (!flattened) return;
  const QImage picture = toQImage(*flattened);
  if (picture.isNull()) return;
  QPainter painter;
  if (!painter.begin(&capture)) return;

  const QRect area(canvas->mapTo(&host, QPoint(0, 0)), canvas->size());
  // A page or shadow larger than the canvas must not spill over the panels around it.
  painter.setClipRect(area);
  const QTransform toHost =
      documentToHost(*canvas, host, static_cast<double>(doc->grid().height()));
  const QRectF page = toHost.mapRect(QRectF(0, 0, static_cast<double>(doc->grid().width()),
                                            static_cast<double>(doc->grid().height())));

  QPainterPath pageShape;
  pageShape.addRect(page);
  const ShadowImage shadow = renderShadow({pageShape, kPageShadow});
  painter.drawImage(shadow.origin, shadow.pixels);
  // The grey goes over the shadow and under the picture, so it shows through where the document is
  // transparent.
  painter.fillRect(page, kPageGrey);

  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(page, picture);

  if (const SelectionPtr& selection = doc->selection()) {
    // The path is mapped before it is stroked, which keeps the line one pixel wide at any zoom.
    // Black dashes over a solid white line leave the outline visible on dark and light pictures
    // alike.
    const QPainterPath outline = toHost.map(toQPainterPath(selection->outline()));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawPath(outline);
    QPen dashed(Qt::black, 1);
    dashed.setDashPattern({4, 4});
    dashed.setDashOffset(0);
    painter.setPen(dashed);
    painter.drawPath(outline);
  }
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed save
// leaves an existing picture untouched.
bool writePng(const QImage& image, const std::filesystem::path& target) {
  QSaveFile file(QString::fromStdString(target.string()));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (!image.save(&file, "PNG")) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace

// Takes over the view and destroys it on every path; the model stays the caller's. A missing view
// or an empty size gives false before anything is shown.
bool render(std::unique_ptr<QWidget> view, QSize size, const std::filesystem::path& target,
            LumatelModel* canvasModel) {
  if (!view || size.isEmpty()) return false;
  QWidget& host = *view;
  // Must be set before show(): the widget then gets real layout and show events without a window
  // appearing.
  host.setAttribute(Qt::WA_DontShowOnScreen, true);
  host.setFixedSize(size);
  host.show();
  settle(host, canvasModel);

  QImage capture(size, QImage::Format_ARGB32_Premultiplied);
  if (capture.isNull()) return false;
  capture.setDevicePixelRatio(1);
  capture.fill(Qt::transparent);
  host.render(&capture);
  drawCanvasPicture(capture, host, canvasModel);

  // The capture already holds its own pixels, so the view can go before the file is written.
  host.close();
  view.reset();
  return writePng(capture, target);
}

}  // namespace lumatel::ScreenSnapshots
