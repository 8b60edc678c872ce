// One open picture: its document, the name on its tab, the file it saves to, the change counts
// that decide whether it has unsaved or not yet autosaved changes, and the canvas's view of it.
// Held by std::shared_ptr; used on the main thread only.
#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/document/LumatelDocument.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Geometry.h"

namespace lumatel {

class DocSession : public QObject {
  Q_OBJECT

 public:
  using Date = std::chrono::system_clock::time_point;

  // The time of the last recovery write of a session that has none: a fixed date long ago (the
  // start of 1970), so that the time since then never overflows and the first autosave check
  // never finds the session too recent.
  static constexpr Date kDistantPast{};

  // A session counts as changed from the start when `dirty` is true (until its first save),
  // otherwise as saved at the document's present change count.
  DocSession(std::shared_ptr<LumatelDocument> doc, std::string name,
             std::optional<std::filesystem::path> url, Uuid id = Uuid::random(),
             bool dirty = false);

  const Uuid& id() const { return id_; }
  const std::shared_ptr<LumatelDocument>& doc() const { return doc_; }

  const std::string& name() const { return name_; }
  // Announces nameChanged() on every assignment, so the tab shows the new name.
  void setName(std::string name);

  // The native document the session saves to; none until it has one.
  std::optional<std::filesystem::path> fileURL;
  // The document's change count at the last save (-1: never saved but changed).
  std::int64_t savedChange;
  // The document's change count at the last recovery write.
  std::int64_t autosavedChange;
  Date lastAutosave = kDistantPast;
  double zoom = 1;       // view points per picture pixel
  PointF pan;            // offset of the picture's centre from the view's centre, in view points
  bool needsFit = true;  // the canvas has yet to fit the picture into the view

  // The document changed since the last save: its change count only grows, so an undo back to
  // the saved state still counts.
  bool isDirty() const { return doc_->changeCount() != savedChange; }

 Q_SIGNALS:
  void nameChanged();

 private:
  Uuid id_;
  std::shared_ptr<LumatelDocument> doc_;
  std::string name_;
};

using DocSessionPtr = std::shared_ptr<DocSession>;

}  // namespace lumatel
