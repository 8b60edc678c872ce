// The canvas: the widget in the middle of the main window that shows the current picture and
// receives every pointer, pen, key, scroll, pinch and file-drop aimed at it.
//
// It paints, back to front: the page shadow, the transparency checkerboard, the picture's tiles,
// the ghost of a layer being moved, the overlay (marching ants, previews, crop dimming,
// handles), all inside the picture, and the brush ring over everything. The tiles come from a
// cache of the renderer's tile images (TileCache), refreshed only where the document marked
// tiles dirty. One transform places the picture in the view from the shown session's zoom and
// pan, so zooming and panning repaint without rendering anything.
//
// Coordinates: a document point is a picture pixel, origin top left, y down; a plane point the
// same with origin bottom left, y up; a view point a logical pixel of the widget divided by the
// interface scale it was built at, origin bottom left, y up. Qt's events become view points
// once, at the boundary (CanvasEventBoundary.h).
//
// The model holds the canvas weakly through view(), an adapter that reaches the widget through
// a QPointer, so the model's reference expires with the widget. Main thread only.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/canvas/CanvasDrag.h"
#include "app/canvas/CanvasEventBoundary.h"
#include "app/canvas/CanvasEvents.h"
#include "app/canvas/CanvasModelCalls.h"
#include "app/canvas/CheckerBoard.h"
#include "app/canvas/MarchingAnts.h"
#include "app/canvas/PageShadow.h"
#include "app/canvas/TileCache.h"
#include "app/canvas/ViewCache.h"
#include "app/model/CanvasView.h"
#include "app/model/DocSession.h"
#include "app/model/LumatelModel.h"
#include "engine/core/IRect.h"
#include "engine/paint/Selection.h"
#include "engine/paint/SelectionOp.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

class QMimeData;

namespace lumatel {

class LumatelDocument;
class TransformSession;
struct CanvasWidgetTestAccess;

class CanvasWidget : public QWidget {
  Q_OBJECT

 public:
  using Drag = lumatel::Drag;
  // Composites the listed tiles of the document (the renderer's tileImages by default).
  using TileRenderer =
      std::function<std::map<int, Image>(const LumatelDocument&, std::span<const int>)>;
  // Seconds: of a steady clock for the marching ants, since 1970 for the strokes' seeds.
  using Clock = std::function<double()>;

  // One of the shape layers over the picture: its path (document points for the overlay's,
  // view points for the ring), line width and dash pattern in the same units, and whether it
  // is hidden.
  struct ShapeLayer {
    QPainterPath path;
    double lineWidth = 1;
    std::vector<double> dash;
    bool hidden = false;
    friend bool operator==(const ShapeLayer&, const ShapeLayer&) = default;
  };

  // The picture of a layer being moved, drawn over the tiles at its frame (document points)
  // moved by the drag's whole-pixel offset.
  struct Ghost {
    QImage image;
    IRect frame;
    bool hidden = true;
    int dx = 0;
    int dy = 0;
  };

  // The open transform's affine, corners and mesh when a press grabbed it.
  struct TransformStart {
    AffineTransform affine;
    std::vector<PointF> corners;
    std::vector<PointF> warp;
  };

  // Built at the interface scale in effect (Kit::scale()); a zoom change rebuilds the canvas.
  explicit CanvasWidget(QWidget* parent = nullptr);
  ~CanvasWidget() override;

  // ---- Model, session and tiles ----

  // Held through a QPointer: a model that is gone reads as none.
  LumatelModel* model() const { return model_; }
  void setModel(LumatelModel* model);
  // What the model holds (weakly) as its canvas.
  std::shared_ptr<CanvasView> view() const { return view_; }

  const DocSessionPtr& session() const { return session_; }
  // The shown session's document, or none.
  LumatelDocument* doc() const;

  // Shows the session: its document's grid changes rebuild the tiles from now on, the tiles
  // are rebuilt and filled at once, the picture is fitted when the session asks for it and the
  // view is wide enough, and the session's zoom and pan apply.
  void showSession(const DocSessionPtr& session);
  // Drops the session and the tiles and hides the picture; a drag in progress stays.
  void clear();
  // One empty record per tile of the shown grid, then every tile rendered (nothing without a
  // session).
  void rebuildTiles();
  // Renders exactly the document's dirty tiles and repaints their area once.
  void flush();
  // One flush on the main queue, however often this is called before it runs.
  void scheduleFlush();
  // A flush, then the overlay.
  void refresh();
  // The checkerboard's square from the model's preferences (10 without a model).
  void updateChecker();
  void prefsChanged();
  // A drag is in progress.
  bool isBusy() const { return !std::holds_alternative<drag::None>(drag_); }

  // The records of the tiles in index order: each tile's frame in the plane and its image.
  const std::vector<TileRecord>& tileLayers() const { return tiles_.records(); }
  // The side of a checkerboard square in picture pixels.
  double checkerSize() const { return checker_.side(); }
  // The memory the canvas holds for what it draws: tiles, checkerboard and shadow.
  std::size_t cacheBytes() const;
  // And for the overlay's repaints over a picture that holds still: the picture as last
  // painted and the marching ants' blocks.
  std::size_t overlayBytes() const;
  void setTileRenderer(TileRenderer renderer) { renderer_ = std::move(renderer); }

  // ---- View transform, fit and zoom ----

  // Logical pixels per view point.
  double interfaceScale() const { return scale_; }
  // The widget's rectangle in view points.
  RectF viewBounds() const;
  // From plane points to view points; the identity with no session shown.
  AffineTransform viewTransform() const;
  // Repaints the picture where the session's zoom and pan put it, with the tiles' filter for
  // the zoom, redraws the overlay and announces the view's change to the model.
  void applyViewTransform();
  // The document point under a view point, and back; (0, 0) with no session shown.
  PointF canvasPoint(PointF view) const;
  PointF viewPoint(PointF document) const;
  // The shown session's zoom; 1 with none.
  double zoom() const;
  // Tiles are magnified without smoothing (a session shown at zoom 2 or more).
  bool magnifiesNearest() const { return nearest_; }
  // The whole picture in the view less a margin, centred. Nothing while the view is 10 points
  // wide or less.
  void fit();
  // 100 %, centred.
  void actualPixels();
  // The zoom (clamped to 0.01 ... 64), keeping the document point under the anchor (the view's
  // centre by default) in place. A zoom or anchor that is not finite changes nothing.
  void setZoom(double zoom, std::optional<PointF> around = std::nullopt);
  // One preset in or out.
  void zoomStep(bool in, std::optional<PointF> around = std::nullopt);

  // ---- Overlay and cursor ring ----

  // Rebuilds the overlay's shape layers from the model, the document and the drag, and
  // repaints what changed: the marching ants (hidden while a transform is open), the preview
  // of the work in progress, the crop frame with its darkened surroundings and handles, the
  // transform's frame, handles and mesh, the clone source and the mask-editing frame. Nothing
  // without a session or a model.
  void updateOverlay();
  // The tool changed: the polygon's corners go, the overlay is rebuilt and the ring hidden.
  void toolChanged();
  // The ring of the current tool's size around a view point, or no ring.
  void updateCursorRing(std::optional<PointF> point);
  // The ants march while they are shown in a visible widget.
  bool antsMarching() const { return antsTimer_.isActive(); }
  // The ants' clock; a render at a given time of it is always the same.
  void setAntsClock(Clock clock) { antsClock_ = std::move(clock); }

  // ---- Presses ----

  // The selection operation of a press: from Shift and Alt, else the options bar's mode.
  SelectionOp selectionOp(const PointerEvent& event) const;
  // The first handle of the open transform within reach of the document point, at the zoom.
  std::optional<int> transformHit(const TransformSession& session, PointF point) const;
  // Closes the polygon lasso: three corners or more become a selection ("Polygon Lasso", by
  // the operation); fewer are dropped.
  void finishPolygon(SelectionOp op);
  // The closed path (document points) combined with the selection by the operation, committed
  // under the name even when nothing is left selected.
  void makeSelection(const Path& path, SelectionOp op, const std::string& name);
  // The clock the strokes' seeds read.
  void setWallClock(Clock clock) { wallClock_ = std::move(clock); }
  // The model operations the tools hand their results to.
  void setModelCalls(CanvasModelCalls calls) { modelCalls_ = std::move(calls); }

  // ---- Drags and releases ----

  // The open transform dragged by the handle (its drag code) to the document point, from the
  // geometry at the press; the preview is drawn once per turn of the event loop, for the
  // latest point.
  void dragTransform(std::int64_t code, PointF point, bool shift);
  // The current tool's size scaled by the factor and held to its range.
  void adjustSize(double factor);

  // ---- Input in view points, as the boundary delivers it ----

  void mouseDown(const PointerEvent& event);
  void mouseDragged(const PointerEvent& event);
  void mouseUp(const PointerEvent& event);
  void mouseMoved(const PointerEvent& event);
  void mouseExited();
  // True when the canvas took the key; any other goes on to the window (menu shortcuts).
  bool keyDown(const KeyEvent& event);
  void keyUp(const KeyEvent& event);
  void scrollWheel(const ScrollEvent& event);
  void magnify(const MagnifyEvent& event);
  // True when the drop was taken.
  bool performDragOperation(const std::vector<std::filesystem::path>& files);
  // The local files of dragged data handed to performDragOperation; false when there are none
  // or the drop was not taken. The host passes on the drops that reach the start screen.
  bool dropFiles(const QMimeData& data);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void tabletEvent(QTabletEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  friend struct CanvasWidgetTestAccess;
  class ModelCanvas;

  // Fits a session that asks for it once the view is wide enough, then places the picture.
  void layOutView();
  CanvasEventBoundary::Frame eventFrame() const;
  // The picture's rectangle and one picture pixel's size, in logical pixels.
  QRectF pictureRect() const;
  double pixelScale() const;
  // The widget's logical pixels that show the picture rectangle, with the neighbours that
  // smoothing mixes into them.
  QRect coverOf(const IRect& area) const;
  // Repaints them.
  void updatePicture(const IRect& area);
  // Shadow, checkerboard, tiles, ghost and overlay, where they meet the area (logical pixels).
  void paintPicture(QPainter& painter, const QRect& area);
  // The part that holds still under the ants and the ring: shadow, checkerboard and tiles.
  void paintPlane(QPainter& painter, const QRectF& picture, const QRect& area);
  void paintGhost(QPainter& painter, const QRectF& picture);
  void paintOverlay(QPainter& painter, const QRectF& picture, const QRect& area);
  void paintAnts(QPainter& painter, const QRectF& picture, const QRect& area);
  void paintCursorRing(QPainter& painter);
  // Logical pixels: where a shape layer of the overlay (document points) draws, its shadow
  // included; where the ants and the ring draw.
  QRect overlayArea(const ShapeLayer& layer, double shadowRadius) const;
  QRect antsArea() const;
  QRect ringArea() const;
  void updateAntsTimer();
  void marchAnts();

  // A drag the press started belongs to the shown session.
  void bindDrag(const PointerEvent& event);
  // The drag's session is no longer shown, or something replaced the pixels a retouch stroke
  // last wrote: the drag cannot go on.
  bool dragIsStale() const;
  // Ends the drag with nothing written or committed, its document back at its last commit.
  void abandonDrag();
  // The mouse went elsewhere without a release (a modal window, a popup, the window losing
  // its activation): the drag ends as at a release where the pointer was last seen.
  void releaseLostDrag();
  void dragRetouch(drag::Retouch& retouch, PointF c);
  void dragMove(PointF c);
  void dragCrop(std::int64_t code, PointF c);
  void scheduleTransformPreview();
  void releasePaint(const drag::Paint& paint);
  void releaseRetouch(const drag::Retouch& retouch);
  void releaseMove(const drag::Move& move, PointF c);
  void releaseTransform();
  void releaseMarquee(const PointerEvent& event, PointF c);
  void releaseLasso(const PointerEvent& event, PointF c);
  void releaseGradient(PointF c);
  void releaseShape(const PointerEvent& event, PointF c);
  void releaseQuick(const PointerEvent& event);
  // Whether the canvas answers the key (for Qt's shortcut override: menus win otherwise).
  bool takesShortcutKey(const KeyEvent& event) const;

  // The presses of the tools, after the preamble.
  void pressTransform(TransformSession& session, PointF c);
  void pressCrop(const PointerEvent& event, PointF c);
  void pressPolygon(const PointerEvent& event, PointF c);
  void pressMagicWand(const PointerEvent& event, PointF c);
  void pressBrush(const PointerEvent& event, PointF c);
  void pressRetouch(const PointerEvent& event, PointF c);
  void pressMove();
  void pressRedEye(PointF c);
  void pressBucket(PointF c);
  void pressText(PointF c);
  void pressEyedropper(const PointerEvent& event, PointF c);

  QPointer<LumatelModel> model_;
  DocSessionPtr session_;
  std::shared_ptr<CanvasView> view_;
  double scale_ = 1;
  TileRenderer renderer_;

  // The layers: the picture plane (hidden once cleared), its shadow, checkerboard, tiles and
  // ghost, the overlay's shape layers and the ring.
  bool planeHidden_ = false;
  PageShadow shadow_;
  CheckerBoard checker_;
  TileCache tiles_;
  ViewCache viewCache_;
  bool nearest_ = false;
  Ghost ghost_;
  ShapeLayer dim_;
  ShapeLayer antsWhite_;
  ShapeLayer antsBlack_;
  ShapeLayer preview_;
  ShapeLayer handles_;
  ShapeLayer cursorRing_;
  // The ants as drawn, for the selection they were made from.
  MarchingAnts ants_;
  std::weak_ptr<const Selection> antsSelection_;
  QTimer antsTimer_;
  bool onScreen_ = false;  // between a show and a hide, the window's own included
  Clock antsClock_;
  Clock wallClock_;
  CanvasModelCalls modelCalls_ = CanvasModelCalls::standard();

  // What the pointer does, in document points unless named otherwise.
  Drag drag_;
  PointF dragStart_;
  PointF dragStartView_;  // view points
  PointF dragNow_;
  std::vector<PointF> lassoPoints_;
  std::vector<PointF> polyPoints_;
  std::vector<PointF> quickPoints_;
  PointF panStart_;  // view points
  bool spaceDown_ = false;
  std::optional<TransformStart> transformStart_;
  std::optional<RectF> cropStart_;
  bool flushScheduled_ = false;
  bool previewScheduled_ = false;
  // The session the drag started on, and the last pointer event it saw.
  DocSessionPtr dragSession_;
  std::optional<PointerEvent> lastPointer_;
  // The last pen press, for the pen's double clicks.
  std::optional<CanvasEventBoundary::PenPress> penPress_;
};

}  // namespace lumatel
