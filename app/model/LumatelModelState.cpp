// The published fields of the model: their setters, in-place updates and reactions.
#include "app/model/LumatelModel.h"

namespace lumatel {

// Emits the general signal first and then the field's own, if one is given. Directly connected
// slots run before this returns and may read the model back, so callers store the new value before
// calling it.
void LumatelModel::announce(Signal own) {
  Q_EMIT changed();
  if (own != nullptr) (this->*own)();
}

void LumatelModel::setSessions(Sessions sessions) { publish(sessions_, std::move(sessions)); }
void LumatelModel::updateSessions(const std::function<void(Sessions&)>& edit) {
  publishEdit(sessions_, edit);
}

// Setting the same id again still announces, but leaves the canvas and the tick alone. The
// comparison has to come before the assignment, and the assignment before canvasShowCurrent(),
// which finds the session through currentID_.
void LumatelModel::setCurrentID(std::optional<Uuid> id) {
  const bool differs = id != currentID_;
  currentID_ = id;
  if (differs) canvasShowCurrent();
  announce(&LumatelModel::currentChanged);
}

// An id that matches no session clears the canvas just as having no id does. The tick goes up even
// when there is no canvas.
void LumatelModel::canvasShowCurrent() {
  if (const auto view = canvas()) {
    if (const DocSessionPtr session = current()) {
      view->showSession(session);
    } else {
      view->clear();
    }
  }
  incrementTick();
}

// Choosing the tool already in use announces but skips toolChanged(). loadToolSettings() merges
// the stored brush and retouch tables before it calls this, because toolChanged() saves both
// tables along with the tool and would otherwise write the unmerged ones over them.
void LumatelModel::setTool(Tool tool) {
  const Tool from = tool_;
  tool_ = tool;
  if (from != tool) toolChanged(from);
  announce(&LumatelModel::currentToolChanged);
}

// Runs with tool_ already holding the new tool, so the old one has to be passed in. The tip shown
// here replaces whatever status an earlier step had set.
void LumatelModel::toolChanged(Tool from) {
  // Leaving the crop tool drops its rectangle; coming to it keeps whatever there is.
  if (from == Tool::crop && tool_ != Tool::crop) setCropRect(std::nullopt);
  if (const auto view = canvas()) view->toolChanged();
  setStatus(std::string(toolTip(tool_)));
  saveToolSettings();
}

void LumatelModel::setPrimary(OmbrelColor color) { publish(primary_, color); }
void LumatelModel::setSecondary(OmbrelColor color) { publish(secondary_, color); }

// Has no signal of its own, so listeners hear only changed(). The overlay is updated even when the
// value stays the same.
void LumatelModel::setEditMask(bool on) {
  editMask_ = on;
  if (const auto view = canvas()) view->updateOverlay();
  announce(nullptr);
}

void LumatelModel::setBrushes(Brushes brushes) { publish(brushes_, std::move(brushes)); }
void LumatelModel::updateBrushes(const std::function<void(Brushes&)>& edit) {
  publishEdit(brushes_, edit);
}
void LumatelModel::setRetouch(RetouchTable retouch) { publish(retouch_, std::move(retouch)); }
void LumatelModel::updateRetouch(const std::function<void(RetouchTable&)>& edit) {
  publishEdit(retouch_, edit);
}

void LumatelModel::setWandTolerance(double tolerance) { publish(wandTolerance_, tolerance); }
void LumatelModel::setWandContiguous(bool contiguous) { publish(wandContiguous_, contiguous); }
void LumatelModel::setSampleAllLayers(bool all) { publish(sampleAllLayers_, all); }
void LumatelModel::setSelectionMode(SelectionOp mode) { publish(selectionMode_, mode); }
void LumatelModel::setGradientKind(GradientKind kind) { publish(gradientKind_, kind); }

void LumatelModel::setShapeSpec(ShapeSpec spec) { publish(shapeSpec_, std::move(spec)); }
void LumatelModel::updateShapeSpec(const std::function<void(ShapeSpec&)>& edit) {
  publishEdit(shapeSpec_, edit);
}
void LumatelModel::setTextSpec(TextSpec spec) { publish(textSpec_, std::move(spec)); }
void LumatelModel::updateTextSpec(const std::function<void(TextSpec&)>& edit) {
  publishEdit(textSpec_, edit);
}

void LumatelModel::setRedEyeSize(double size) { publish(redEyeSize_, size); }
void LumatelModel::setQuickSize(double size) { publish(quickSize_, size); }
void LumatelModel::setBucketTolerance(double tolerance) { publish(bucketTolerance_, tolerance); }

void LumatelModel::setSheet(std::optional<Sheet> sheet) {
  publish(sheet_, std::move(sheet), &LumatelModel::sheetChanged);
}

// Null ends the transform. applyTransform() keeps its own shared pointer to the session before
// passing null here, since it still has to render from it.
void LumatelModel::setTransform(std::shared_ptr<TransformSession> transform) {
  publish(transform_, std::move(transform), &LumatelModel::transformChanged);
}

void LumatelModel::setCropRect(std::optional<RectF> rect) { publish(cropRect_, rect); }

void LumatelModel::incrementTick() { publish(tick_, tick_ + 1); }

void LumatelModel::setStatus(std::string status) {
  publish(status_, std::move(status), &LumatelModel::statusChanged);
}
void LumatelModel::setAlert(std::optional<AlertInfo> alert) {
  publish(alert_, std::move(alert), &LumatelModel::alertChanged);
}
// No message means no longer busy. smartFill() sets its text before queueing the work and clears
// it here before looking at the result, so a failed fill does not leave the message standing.
void LumatelModel::setBusy(std::optional<std::string> message) {
  publish(busy_, std::move(message), &LumatelModel::busyChanged);
}
void LumatelModel::setPreview(std::optional<LivePreview> preview) {
  publish(preview_, std::move(preview), &LumatelModel::previewChanged);
}
void LumatelModel::updatePreview(const std::function<void(std::optional<LivePreview>&)>& edit) {
  publishEdit(preview_, edit, &LumatelModel::previewChanged);
}

void LumatelModel::setPrefs(Prefs prefs) {
  prefs_ = prefs;
  prefsAssigned();
}
// Changing several preferences within one edit saves the record and informs the canvas once, after
// the edit has returned.
void LumatelModel::updatePrefs(const std::function<void(Prefs&)>& edit) {
  edit(prefs_);
  prefsAssigned();
}

// Saved and redrawn also when nothing changed: an assignment is an assignment.
void LumatelModel::prefsAssigned() {
  prefs_.save();
  if (const auto view = canvas()) view->prefsChanged();
  announce(nullptr);
}

// Bypasses announce(): listeners to changed() are not woken for the cursor text, only those
// connected to cursorInfoChanged().
void LumatelModel::setCursorInfo(std::string text) {
  cursorInfo_ = std::move(text);
  Q_EMIT cursorInfoChanged();
}

// Looked up by id at each call, so a session taken out of sessions_ stops being current even while
// currentID_ still names it. Callers must expect null.
DocSessionPtr LumatelModel::current() const {
  if (!currentID_) return nullptr;
  for (const DocSessionPtr& session : sessions_) {
    if (session->id() == *currentID_) return session;
  }
  return nullptr;
}

std::shared_ptr<LumatelDocument> LumatelModel::doc() const {
  const DocSessionPtr session = current();
  return session ? session->doc() : nullptr;
}

// Null document and no active layer look the same to the caller.
std::optional<LumatelLayer> LumatelModel::activeLayer() const {
  const auto document = doc();
  return document ? document->activeLayer() : std::nullopt;
}

}  // namespace lumatel
