// The one application model of the process: the open pictures, the current tool and every
// tool's settings, the paint colours, the window's modal state (sheet, alert, busy message,
// live preview, running transform) and the preferences. Views read it, learn of changes through
// its signals and change it only through its operations; every undoable edit of the current
// picture runs through its command funnel. Main thread only.
//
// The class is declared here in groups, each defined in a file of its own: construction and
// the shared model (LumatelModel.cpp), the published state and its reactions
// (LumatelModelState.cpp), the command funnel (LumatelModelFunnel.cpp) and the tool-setting
// stores (LumatelModelStores.cpp), the layer operations (LumatelModelLayers.cpp), the mask
// operations (LumatelModelMasks.cpp), the image geometry (LumatelModelGeometry.cpp), autosave
// (LumatelModelAutosave.cpp), the selection operations (LumatelModelSelection.cpp), fill, clear
// and the pasteboard (LumatelModelPasteboard.cpp), new, open and place (LumatelModelOpen.cpp)
// and saving, exporting and closing (LumatelModelFiles.cpp). Further operations join as groups
// of their own.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/model/AlertInfo.h"
#include "app/model/CanvasView.h"
#include "app/model/DocSession.h"
#include "app/model/LivePreview.h"
#include "app/model/Panels.h"
#include "app/model/PasteOrigin.h"
#include "app/model/Prefs.h"
#include "app/model/Sheet.h"
#include "app/model/Tool.h"
#include "engine/core/AdjustmentType.h"
#include "engine/core/OmbrelColor.h"
#include "engine/core/RGBABuffer.h"
#include "engine/document/FillSpec.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelLayerKind.h"
#include "engine/document/ShapeSpec.h"
#include "engine/document/TextSpec.h"
#include "engine/io/PhotoExportOptions.h"
#include "engine/paint/BrushSettings.h"
#include "engine/paint/GradientKind.h"
#include "engine/paint/SelectionOp.h"
#include "engine/tools/RetouchSettings.h"
#include "engine/tools/TransformMode.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Geometry.h"
#include "platform/pasteboard/Pasteboard.h"

namespace lumatel {

// The open free, perspective or warp transform of one layer or mask, shared with the canvas.
class TransformSession;

// From a painted point to the clone source, in whole pixels.
struct CloneOffset {
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  friend bool operator==(const CloneOffset&, const CloneOffset&) = default;
};

// The raster a pixel-writing operation may write: the layer's mask or its pixels.
struct PixelTarget {
  Uuid layer;
  bool isMask = false;
  friend bool operator==(const PixelTarget&, const PixelTarget&) = default;
};

class LumatelModel : public QObject {
  Q_OBJECT

 public:
  using Sessions = std::vector<DocSessionPtr>;
  // Brush settings of the painting tools by tool identifier.
  using Brushes = std::map<std::string, BrushSettings>;
  // Settings of the retouch brushes by kind identifier.
  using RetouchTable = std::map<std::string, RetouchSettings>;
  using DocumentEdit = std::function<bool(LumatelDocument&)>;
  using LayerEdit = std::function<void(LumatelLayer&)>;

  // ---- Construction and the shared model (LumatelModel.cpp) ----

  // Every field at its starting value, the preferences read from the settings store, the
  // default brushes and retouch settings in place; then, when asked, the stored tool settings
  // and tool (through the tool's setter, so its reaction runs when the tool differs).
  explicit LumatelModel(bool loadStores = true, QObject* parent = nullptr);
  ~LumatelModel() override;

  // The running model, or none once it is gone: the reference never keeps it alive.
  static LumatelModel* shared();
  static void setShared(LumatelModel* model);

  // ---- Published state (LumatelModelState.cpp) ----
  //
  // A setter stores the value, runs the field's reaction (currentID, tool, editMask and prefs
  // have one), then emits changed() and the field's own signal where it has one, whether or not
  // the value changed; so every value is current when a signal fires. An update…() changes a
  // record or dictionary in place and announces once. cursorInfo emits only its own signal, so
  // pointer motion does not sync every view.

  const Sessions& sessions() const { return sessions_; }
  void setSessions(Sessions sessions);
  void updateSessions(const std::function<void(Sessions&)>& edit);

  // Changing it shows the named session in the canvas (or clears the canvas) and ticks.
  const std::optional<Uuid>& currentID() const { return currentID_; }
  void setCurrentID(std::optional<Uuid> id);

  // Changing it leaves the crop rectangle behind when leaving the crop tool, tells the canvas,
  // shows the tool's tip on the status line and writes the tool settings.
  Tool tool() const { return tool_; }
  void setTool(Tool tool);

  const OmbrelColor& primary() const { return primary_; }
  void setPrimary(OmbrelColor color);
  const OmbrelColor& secondary() const { return secondary_; }
  void setSecondary(OmbrelColor color);

  // Pixel operations work on the active layer's mask; every assignment redraws the overlay.
  bool editMask() const { return editMask_; }
  void setEditMask(bool on);

  const Brushes& brushes() const { return brushes_; }
  void setBrushes(Brushes brushes);
  void updateBrushes(const std::function<void(Brushes&)>& edit);
  const RetouchTable& retouch() const { return retouch_; }
  void setRetouch(RetouchTable retouch);
  void updateRetouch(const std::function<void(RetouchTable&)>& edit);

  double wandTolerance() const { return wandTolerance_; }
  void setWandTolerance(double tolerance);
  bool wandContiguous() const { return wandContiguous_; }
  void setWandContiguous(bool contiguous);
  bool sampleAllLayers() const { return sampleAllLayers_; }
  void setSampleAllLayers(bool all);
  SelectionOp selectionMode() const { return selectionMode_; }
  void setSelectionMode(SelectionOp mode);
  GradientKind gradientKind() const { return gradientKind_; }
  void setGradientKind(GradientKind kind);

  // Templates of new shape and text layers.
  const ShapeSpec& shapeSpec() const { return shapeSpec_; }
  void setShapeSpec(ShapeSpec spec);
  void updateShapeSpec(const std::function<void(ShapeSpec&)>& edit);
  const TextSpec& textSpec() const { return textSpec_; }
  void setTextSpec(TextSpec spec);
  void updateTextSpec(const std::function<void(TextSpec&)>& edit);

  double redEyeSize() const { return redEyeSize_; }
  void setRedEyeSize(double size);
  double quickSize() const { return quickSize_; }
  void setQuickSize(double size);
  double bucketTolerance() const { return bucketTolerance_; }
  void setBucketTolerance(double tolerance);

  const std::optional<Sheet>& sheet() const { return sheet_; }
  void setSheet(std::optional<Sheet> sheet);

  const std::shared_ptr<TransformSession>& transform() const { return transform_; }
  void setTransform(std::shared_ptr<TransformSession> transform);
  // Changed by the transform operations (setTransformMode below).
  TransformMode transformMode() const { return transformMode_; }

  // The crop tool's rectangle in picture pixels.
  const std::optional<RectF>& cropRect() const { return cropRect_; }
  void setCropRect(std::optional<RectF> rect);

  // The redraw counter: a change signal, never a quantity. It only ever grows by one.
  std::int64_t tick() const { return tick_; }
  void incrementTick();
  // The canvas moved or scaled the picture: announces viewChanged() alone, so the zoom shown
  // in the status bar follows while tick keeps its value and no other view redraws.
  void announceViewChange() { Q_EMIT viewChanged(); }

  const std::string& status() const { return status_; }
  void setStatus(std::string status);
  // The alert the window presents; a new one replaces a pending one.
  const std::optional<AlertInfo>& alert() const { return alert_; }
  void setAlert(std::optional<AlertInfo> alert);
  // Shown over the window while long work runs.
  const std::optional<std::string>& busy() const { return busy_; }
  void setBusy(std::optional<std::string> message);
  const std::optional<LivePreview>& preview() const { return preview_; }
  void setPreview(std::optional<LivePreview> preview);
  // Changes the record in place; updatePreview() without an argument draws the preview.
  void updatePreview(const std::function<void(std::optional<LivePreview>&)>& edit);

  // Every assignment or in-place change saves the preferences and redraws the checkerboard.
  const Prefs& prefs() const { return prefs_; }
  void setPrefs(Prefs prefs);
  void updatePrefs(const std::function<void(Prefs&)>& edit);

  // The pointer's picture position as the status bar shows it.
  const std::string& cursorInfo() const { return cursorInfo_; }
  void setCursorInfo(std::string text);

  // Not announced: the clone and heal source chosen by an Alt-click, and the offset of the
  // strokes from it.
  const std::optional<PointF>& cloneSource() const { return cloneSource_; }
  void setCloneSource(std::optional<PointF> point) { cloneSource_ = point; }
  const std::optional<CloneOffset>& cloneOffset() const { return cloneOffset_; }
  void setCloneOffset(std::optional<CloneOffset> offset) { cloneOffset_ = offset; }

  // The session named by currentID, its document and that document's active layer; none when
  // no session is current.
  DocSessionPtr current() const;
  std::shared_ptr<LumatelDocument> doc() const;
  std::optional<LumatelLayer> activeLayer() const;

  // ---- The command funnel (LumatelModelFunnel.cpp) ----
  //
  // After every run with a picture open, committed or not, the canvas refreshes and tick grows
  // by one. A body that throws never reaches the event loop: the document goes back to its last
  // commit, nothing is committed, and an alert titled with the step name tells why.

  // Runs the body on the current document and, when it answers true, commits the named step
  // (merged into the previous one under the coalescing key when one is given). Without a
  // current session: false at once, nothing else.
  bool act(const std::string& name, const std::optional<std::string>& coalesce,
           const DocumentEdit& body);
  bool act(const std::string& name, const DocumentEdit& body) {
    return act(name, std::nullopt, body);
  }
  // Changes one layer record in place (its version stays), marks every tile dirty and always
  // commits the step; with `coalesce`, repeats on the same layer within the history's window
  // merge (the key is the name followed by the layer's identifier). Nothing without a session.
  void setLayer(const Uuid& id, const std::string& name, bool coalesce, const LayerEdit& change);
  void setLayer(const Uuid& id, const std::string& name, const LayerEdit& change) {
    setLayer(id, name, true, change);
  }
  // Which raster pixel operations may write, the lock tested first, then the mask being edited,
  // then the kind; none says why on the status line unless `quiet`.
  std::optional<PixelTarget> pixelTarget(bool quiet = false);
  // Redraws and announces without a step; `all` marks every tile of the current picture dirty.
  void refresh(bool all = false);
  // Raises an alert.
  void show(const std::string& title, const std::string& message);

  // ---- Tool-setting stores (LumatelModelStores.cpp) ----

  static inline const QString kBrushesKey = QStringLiteral("qaro.lt.brushes");
  static inline const QString kRetouchKey = QStringLiteral("qaro.lt.retouch");
  static inline const QString kToolKey = QStringLiteral("qaro.lt.tool");

  // "Smudge" for smudge, "Soft Eraser" at size 60 for the eraser, "Soft Round" at size 40 for
  // every other tool.
  static BrushSettings defaultBrush(Tool tool);
  static RetouchSettings defaultRetouch(RetouchKind kind);
  // Merges the stored brush and retouch settings over the current ones by key (unreadable data
  // is ignored as a whole) and restores the stored tool.
  void loadToolSettings();
  // Writes the brush settings, the retouch settings and the tool; a dictionary that cannot be
  // encoded is left as stored.
  void saveToolSettings();

  // ---- Layer operations (LumatelModelLayers.cpp) ----
  //
  // Each is one named step through the funnel (nothing without a picture). A refused one (no
  // active layer, the wrong kind) commits nothing and says nothing: the canvas still refreshes.
  // None looks at a layer's lock; the pixel operations enforce it.

  // The current document's active layer; none without a picture.
  std::optional<Uuid> activeID() const;

  // "New Layer": an empty pixel layer "Layer N" above the active one.
  void addLayer();
  // "New " and the type's name: an adjustment layer with the type's defaults.
  void addAdjustment(AdjustmentType type);
  // "New Fill Layer": a fill of the kind from the first to the second paint colour.
  void addFill(FillKind kind);
  // "New Group": the active layer put into a new group, or an empty group without one.
  void addGroup();
  // "Ungroup": the active group's children take its place.
  void ungroup();
  void duplicateLayer();
  // The layer with the id, or the active one without an id.
  void deleteLayer(std::optional<Uuid> id = std::nullopt);
  // One place up or down among its siblings; a step also at the end of the list.
  void moveLayer(bool up);
  void mergeDown();
  // "Flatten Image": the picture becomes one layer.
  void flatten();
  void stampVisible();
  // A fill, text, shape or group layer becomes a pixel layer.
  void rasterize();
  // Makes the layer active without a step; mask editing stops unless the layer has a mask.
  // Nothing at all for the layer that is already active.
  void select(const Uuid& id);
  // One step each, never merged, also for an id no layer has.
  void toggleVisible(const Uuid& id);
  void toggleLock(const Uuid& id);
  void toggleClip(const Uuid& id);
  void rename(const Uuid& id, std::string name);

  // ---- Mask operations (LumatelModelMasks.cpp) ----
  //
  // On the active layer, whatever its kind or lock. Mask editing follows whether or not the
  // step was made, also without a picture: on after adding a mask, off after deleting or
  // applying one.

  void addMask(NewMask how);
  void deleteMask();
  // The mask baked into a pixel layer's pixels and removed.
  void applyMask();
  void invertMask();
  // "Mask On / Off", also for a layer without a mask.
  void toggleMaskEnabled();

  // ---- Image geometry (LumatelModelGeometry.cpp) ----
  //
  // The whole picture, one step each. Afterwards the canvas fits the picture into the view,
  // also when the step was refused or no picture is open; the flips keep the view as it is.

  // New widths and heights of Image Size and Canvas Size lie within these.
  static constexpr std::int64_t kMinimumSide = 1;
  static constexpr std::int64_t kMaximumSide = 30000;

  // Resampled to the size.
  void resizeImage(std::int64_t width, std::int64_t height);
  // The canvas changed to the size, the picture unscaled and placed by the anchors (0 left or
  // top, 0.5 centred, 1 right or bottom; held to 0...1). A NaN or infinite anchor is refused.
  void resizeCanvas(std::int64_t width, std::int64_t height, double ax, double ay);
  // Clockwise by the signed number of quarter turns.
  void rotate(std::int64_t quarterTurns);
  void flip(bool horizontal);
  // Cropped to the selection's bounds.
  void cropToSelection();
  // Cropped to the crop tool's rectangle, which goes; nothing at all without one.
  void applyCrop();

  // ---- Selection operations (LumatelModelSelection.cpp) ----
  //
  // One named step each through the funnel, on the current picture; none asks the pixel-target
  // rule. Selecting the subject or the sky renders the picture here, finds the mask on a
  // background thread and commits it to the picture that asked, back on the main thread.

  // "Select All", also when everything is selected already.
  void selectAll();
  // "Deselect"; no step without a selection.
  void deselect();
  // "Invert Selection"; no step without a selection.
  void invertSelection();
  // The canvas mask combined with the selection by the operation (the selection mode at that
  // moment without one), committed under the name. A mask that does not hold one byte per
  // picture pixel clears the selection, and the step is still committed.
  void setSelection(std::span<const std::uint8_t> mask, const std::string& name,
                    std::optional<SelectionOp> op = std::nullopt);
  // "feather", "grow", "shrink", "smooth", and any other kind the border, by the amount in
  // pixels; the refined mask replaces the selection as "Selection: <Kind>". Nothing at all
  // without a selection.
  void refineSelection(const std::string& kind, double amount);
  // The picture the magic wand and quick selection sample: the active layer's own pixels, or
  // the composite when all layers are sampled or the active layer has no pixels.
  std::optional<RGBABuffer> selectionSource() const;
  // The subject and the sky, combined by the selection mode when they arrive. A result is
  // dropped when its picture was closed or changed size meanwhile.
  void selectSubject();
  void selectSky();
  // The active layer's content as the selection ("Select Layer Shape", committed also when
  // the layer has none), and the visible part of its mask ("Select Mask", only with a mask).
  void selectLayerShape();
  void selectMaskArea();

  // ---- Fill, clear and the pasteboard (LumatelModelPasteboard.cpp) ----

  // The selection (everything without one) of the pixel-target rule's raster filled with the
  // first colour, or the second, as "Fill".
  void fillSelection(bool secondaryColor = false);
  // The same made transparent (a mask: unmasked) as "Clear".
  void clearPixels();
  // The active layer's own pixels, or with `merged` (or a layer without pixels) the composite,
  // inside the selection's bounds and weighed by it, put on the pasteboard as a 72 dpi PNG with
  // where it stood. Neither a step nor the pixel-target rule.
  void copy(bool merged);
  // Copies the active layer, then clears.
  void cut();
  // The pasteboard's PNG (or TIFF) as a new layer "Pasted", where it was copied from when the
  // pasteboard says so, else centred.
  void paste();
  // The system clipboard unless another pasteboard was installed.
  Pasteboard& pasteboard();
  void setPasteboard(std::shared_ptr<Pasteboard> board) { pasteboard_ = std::move(board); }

  // ---- New, open and place (LumatelModelOpen.cpp) ----
  //
  // Each new picture becomes the last session and the current one.

  // A picture of one layer, sides held to kMinimumSide...kMaximumSide, filled with the
  // background (transparent without one).
  void newDocument(std::int64_t width, std::int64_t height, double dpi,
                   std::optional<OmbrelColor> background, const std::string& name);
  // Appends the session, makes it current and says its size on the status line.
  void add(DocSessionPtr session);
  // The file types the open and place panels offer, the whole set of pictures first.
  static const std::vector<FileType>& openTypes();
  void openPanel();
  // A new session for the file (a native document, PSD, sibling document or picture), or the
  // session that already shows this native document. Alerts when it does not open.
  void open(const std::filesystem::path& file);
  // Places each chosen picture as a layer; without a picture the first opens.
  void importAsLayerPanel();
  // The picture as a new layer named after the file; without a picture it opens instead.
  void importAsLayer(const std::filesystem::path& file);
  // The files opened or saved lately, newest first; recentDocumentsChanged() tells of every
  // change to the list.
  std::vector<std::filesystem::path> recentDocuments() const;
  void clearRecentDocuments();
  // The pixels as a new pixel layer above the active one, shrunk to fit the canvas, at the
  // origin (held within reach of the canvas) or centred; one step "Place <name>", also when
  // nothing of the layer lies on the canvas. Nothing without a picture.
  void placeBuffer(const RGBABuffer& buffer, const std::string& name,
                   std::optional<PixelPoint> at = std::nullopt);

  // ---- Autosave (LumatelModelAutosave.cpp) ----

  // How often the autosave timer looks at the open pictures.
  static constexpr std::chrono::seconds kAutosaveTimerInterval{15};

  // Starts (or restarts) the repeating autosave timer, whose first tick comes one interval
  // later, clears the temporaries killed writes left, and opens the recovery sheet when copies
  // of pictures that are not open wait in the recovery folder.
  void startAutosave();
  // Writes a recovery copy of every session with changes neither saved nor copied, once the
  // preference's interval has passed since its last copy (`force` ignores the interval) and
  // unless the canvas is busy with a drag.
  void autosaveTick(bool force = false);

  // The time on the model's clock (setClock): the system clock unless a test installs its own.
  DocSession::Date now() const;

  // ---- Save, export, close and quit (LumatelModelFiles.cpp) ----
  //
  // Synchronous on the main thread, each file written atomically: a failed write leaves a file
  // already at the target as it was. What is written is the last committed state, never a live
  // preview or transform. Exports change neither savedChange nor fileURL.

  // Writes the current picture to its file, or, with `as` or without a file, asks where first
  // (a cancelled panel does nothing). Nothing without a picture.
  void save(bool as = false);
  // Writes the session as a native document. On success it saves to the file from now on, takes
  // its name, counts as unchanged, loses its recovery copy, joins the recent documents and the
  // status line says so; otherwise the alert "Couldn't save" and the session is unchanged.
  bool write(DocSession& session, const std::filesystem::path& file);
  // Asks where, then writes the current picture as a layered PSD.
  void exportPSD();
  // Asks where, then writes the current picture flattened in the options' format.
  void exportPicture(const PhotoExportOptions& options);
  // Closes the session (the current one without an id), asking first when it has unsaved
  // changes; a cancelled question or a save that did not happen keeps it open. The last
  // remaining session becomes current, whichever one closed.
  void close(std::optional<Uuid> id = std::nullopt);
  // Closes every changed session in tab order, asking about each; false at the first one that
  // stays open. Unchanged sessions stay.
  bool shouldQuit();

  // ---- Seams: the canvas, the system panels and the autosave timer ----

  // Held weakly: a canvas that is gone reads as none, and every call to it is skipped.
  std::shared_ptr<CanvasView> canvas() const { return canvas_.lock(); }
  void setCanvas(const std::shared_ptr<CanvasView>& canvas) { canvas_ = canvas; }
  // None until the window installs them; without panels every panel reads as cancelled.
  const std::shared_ptr<Panels>& panels() const { return panels_; }
  void setPanels(std::shared_ptr<Panels> panels) { panels_ = std::move(panels); }
  QTimer* autosaveTimer() const { return autosaveTimer_.get(); }
  void setAutosaveTimer(std::unique_ptr<QTimer> timer) { autosaveTimer_ = std::move(timer); }

  // ---- History operations (LumatelModelHistory.cpp) ----
  //
  // Moving through the history first drops what is live and not committed: a filter or
  // smooth-skin preview, a running transform, the crop rectangle. Open sheets stay open.

  // The live-state reset: the picture goes back to its last commit when a preview or a
  // transform is live; then no preview, no transform and no crop rectangle, also without a
  // picture.
  void cancelLive();
  // A step back or forward and a full redraw; nothing at all at the end of the history, not
  // even the reset.
  void undo();
  void redo();
  // To the listed step (0 the oldest). The reset and the full redraw happen also for the step
  // already shown or an index outside the list.
  void jumpHistory(int index);
  // "Snapshot N — <the short local time>" of the last commit: a live preview or transform
  // is not part of it and goes on running. Ticks; no step and no redraw.
  void takeSnapshot();
  // The reset, then the document's own step "Snapshot: <name>" (nothing for an unknown id) and
  // a full redraw.
  void restoreSnapshot(const Uuid& id);
  // Where snapshot names and autosave read the time; tests install their own.
  void setClock(LumatelDocument::Clock clock) { clock_ = std::move(clock); }

  // ---- Live filter and smooth-skin preview (LumatelModelPreview.cpp) ----
  //
  // The preview is drawn straight into the target (the pixel-target rule's answer), always
  // over the last commit, and never becomes a step; applying computes the effect afresh from
  // the committed picture with the last values.

  // Opens the filter's preview at its defaults and its sheet; nothing opens when the target
  // is refused (the reason is on the status line).
  void startFilter(const FilterDef& filter);
  // The same for skin smoothing, at strength 45.
  void startSmoothSkin();
  // Draws the preview again from `preview`, or the committed picture while it is off; nothing
  // while the target is refused, so the last preview stays.
  void updatePreview();
  // Ends the preview and closes the sheet; with `apply`, one step named after the filter (or
  // "Smooth Skin") when the effect changed something.
  void finishPreview(bool apply);

  // ---- Smart Fill and automatic red eye (LumatelModelSmartTools.cpp) ----

  // Rebuilds the selected area of the active pixel layer from its surroundings as the step
  // "Smart Fill". The busy message goes up at once; the fill runs on the main thread once the
  // message has been drawn, and the status line then says how many pixels were filled.
  void smartFill();
  // Corrects the red pupils of the faces found on the active layer's pixels as the step "Auto
  // Red Eye"; the status line says how many, or that none were found.
  void autoRedEye();

  // ---- Transform operations (LumatelModelTransform.cpp) ----
  //
  // While a transform runs, `transform` holds its session and the picture shows its result
  // without a step; the canvas edits the session's geometry and redraws it through the
  // document.

  // Lifts the target's selected pixels (all its content without a selection) into a session
  // in the mode, after dropping any live preview or transform; the status line shows the
  // mode's hint, or says that there is nothing to transform.
  void beginTransform(TransformMode mode);
  // Switches the running transform from what is shown: perspective corners at the shown
  // corners, a warp net spread over them through their homography; free mode takes up its own
  // affine transform again.
  void setTransformMode(TransformMode mode);
  // The step "Transform", computed from the committed picture; without a picture nothing
  // happens and the transform goes on.
  void applyTransform();
  void cancelTransform();

 Q_SIGNALS:
  // Any published field was assigned or the model ticked.
  void changed();
  // The field's own signals.
  void currentChanged();
  void currentToolChanged();
  void statusChanged();
  void alertChanged();
  void sheetChanged();
  void busyChanged();
  void previewChanged();
  void transformChanged();
  void cursorInfoChanged();
  void recentDocumentsChanged();
  // The shown picture's zoom or pan changed, or the canvas placed it anew.
  void viewChanged();

 private:
  using Signal = void (LumatelModel::*)();

  // Stores, then announces.
  template <class T>
  void publish(T& field, T value, Signal own = nullptr) {
    field = std::move(value);
    announce(own);
  }
  template <class T, class Edit>
  void publishEdit(T& field, const Edit& edit, Signal own = nullptr) {
    edit(field);
    announce(own);
  }
  void announce(Signal own);

  // The reactions of currentID and tool.
  void canvasShowCurrent();
  void toolChanged(Tool from);
  void prefsAssigned();

  // The end of every funnel run: the canvas refreshes and tick grows by one.
  void refreshAndTick();
  // What follows every geometry operation but the flips: the whole picture fits the view.
  void fitCanvas();
  // The funnel on the session's document; act() runs it on the current session.
  bool actOn(const DocSessionPtr& session, const std::string& name,
             const std::optional<std::string>& coalesce, const DocumentEdit& body);
  // The user's text for a failure caught while doing something.
  static std::string failureText(const std::exception_ptr& failure);
  // Runs the document work of a funnel step; when it throws, the document goes back to its last
  // commit and an alert titled with the step name says why. False when it threw.
  bool guarded(const std::string& step, LumatelDocument& doc, const std::function<void()>& work);
  // Runs the file work of a save or an export; what it throws raises the alert with the title.
  // False then.
  bool succeeded(const std::string& alertTitle, const std::function<void()>& work);

  Sessions sessions_;
  std::optional<Uuid> currentID_;
  Tool tool_ = Tool::move;
  OmbrelColor primary_{0.08, 0.08, 0.1, 1};
  OmbrelColor secondary_ = OmbrelColor::white;
  bool editMask_ = false;
  Brushes brushes_;
  RetouchTable retouch_;
  double wandTolerance_ = 32;
  bool wandContiguous_ = true;
  bool sampleAllLayers_ = true;
  SelectionOp selectionMode_ = SelectionOp::replace;
  GradientKind gradientKind_ = GradientKind::linear;
  ShapeSpec shapeSpec_{ShapeKind::roundedRectangle};
  TextSpec textSpec_{"Your text here"};
  double redEyeSize_ = 28;
  double quickSize_ = 30;
  double bucketTolerance_ = 32;
  std::optional<Sheet> sheet_;
  std::shared_ptr<TransformSession> transform_;
  TransformMode transformMode_ = TransformMode::free;
  std::optional<RectF> cropRect_;
  std::int64_t tick_ = 0;
  std::string status_;
  std::optional<AlertInfo> alert_;
  std::optional<std::string> busy_;
  std::optional<LivePreview> preview_;
  Prefs prefs_ = Prefs::load();
  std::string cursorInfo_;
  std::optional<PointF> cloneSource_;
  std::optional<CloneOffset> cloneOffset_;
  std::weak_ptr<CanvasView> canvas_;
  std::unique_ptr<QTimer> autosaveTimer_;
  std::shared_ptr<Panels> panels_;
  std::shared_ptr<Pasteboard> pasteboard_;

  // The live operations' own parts.
  LumatelDocument::Clock clock_;
  // Back to the last commit, dropping live pixels; the active layer, which is chosen without a
  // step, stays when it is still there.
  static void revertLive(LumatelDocument& document);
  std::string snapshotName(std::size_t number) const;
  // The selection operations' own parts: the funnel closure of setSelection, and the subject
  // and sky finders' hand-off to a background thread and back. `found` runs only while the
  // session that asked is open and its picture has the size the mask was found at; a failure
  // of `find` is an alert under the title instead.
  // The active layer's own pixels over the rectangle of the canvas, or the composite's when
  // `merged` or when the active layer has no pixels.
  static RGBABuffer sourcePixels(const LumatelDocument& document, bool merged, const IRect& rect);
  static bool replaceSelection(LumatelDocument& document, std::span<const std::uint8_t> mask,
                               SelectionOp op);
  using MaskFinder = std::function<std::vector<std::uint8_t>(const RGBABuffer&)>;
  using FoundMask =
      std::function<void(LumatelModel&, const DocSessionPtr&, std::vector<std::uint8_t>)>;
  void findMask(const std::string& busy, const std::string& title, MaskFinder find,
                FoundMask found);
  // The session of the weak reference when it is still open.
  DocSessionPtr openSession(const std::weak_ptr<DocSession>& session) const;
  // Draws the running transform; when that fails, the transform is dropped and the picture is
  // back at its last commit.
  void drawTransform(LumatelDocument& document);
};

}  // namespace lumatel
