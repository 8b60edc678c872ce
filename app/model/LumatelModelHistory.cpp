// Moving through the current picture's history and its snapshots, and the reset that drops
// whatever is live and uncommitted before the history moves.
#include <QDateTime>
#include <QLocale>
#include <chrono>

#include "app/model/LumatelModel.h"

namespace lumatel {

void LumatelModel::revertLive(LumatelDocument& document) {
  const std::optional<Uuid> active = document.activeID();
  document.revertToLastCommit();
  if (active && document.path(*active)) document.setActiveID(active);
}

void LumatelModel::cancelLive() {
  if (preview_ || transform_) {
    if (const auto document = doc()) revertLive(*document);
  }
  setPreview(std::nullopt);
  setTransform(nullptr);
  setCropRect(std::nullopt);
}

namespace {

// A step back or forward: nothing at all where there is none to take.
void moveThroughHistory(LumatelModel& model, bool (LumatelDocument::*possible)() const,
                        void (LumatelDocument::*move)()) {
  const auto document = model.doc();
  if (!document || !((*document).*possible)()) return;
  model.cancelLive();
  ((*document).*move)();
  model.refresh(true);
}

}  // namespace

void LumatelModel::undo() {
  moveThroughHistory(*this, &LumatelDocument::canUndo, &LumatelDocument::undo);
}

void LumatelModel::redo() {
  moveThroughHistory(*this, &LumatelDocument::canRedo, &LumatelDocument::redo);
}

void LumatelModel::jumpHistory(int index) {
  const auto document = doc();
  if (!document) return;
  cancelLive();
  document->jump(index);
  refresh(true);
}

std::string LumatelModel::snapshotName(std::size_t number) const {
  const LumatelDocument::Date now = clock_ ? clock_() : std::chrono::system_clock::now();
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const QTime time = QDateTime::fromMSecsSinceEpoch(milliseconds).time();
  return "Snapshot " + std::to_string(number) + " \u2014 " +
         QLocale().toString(time, QLocale::ShortFormat).toStdString();
}

void LumatelModel::takeSnapshot() {
  const auto document = doc();
  if (!document) return;
  const std::string name = snapshotName(document->snapshots().size() + 1);
  if (preview_ || transform_) {
    // The live pixels are not part of the picture yet: the snapshot is of the last commit, and
    // they are put back afterwards, so the preview or transform goes on as it was.
    std::vector<LumatelLayer> live = document->layers();
    revertLive(*document);
    document->takeSnapshot(name);
    document->setLayers(std::move(live));
  } else {
    document->takeSnapshot(name);
  }
  incrementTick();
}

void LumatelModel::restoreSnapshot(const Uuid& id) {
  if (!doc()) return;
  // A transform left running would later apply its old base over the restored picture.
  cancelLive();
  // The document commits its own "Snapshot: …" step, so the funnel commits nothing more.
  act("Restore Snapshot", [&](LumatelDocument& document) {
    document.restoreSnapshot(id);
    return false;
  });
  refresh(true);
}

}  // namespace lumatel
