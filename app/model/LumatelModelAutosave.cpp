// Autosave: the timer that copies changed pictures to the recovery folder, and the recovery
// sheet at launch.
#include <QPointer>

#include "app/model/LumatelModel.h"
#include "app/model/Recovery.h"

namespace lumatel {

DocSession::Date LumatelModel::now() const {
  return clock_ ? clock_() : std::chrono::system_clock::now();
}

void LumatelModel::startAutosave() {
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(kAutosaveTimerInterval);
  timer->setTimerType(Qt::CoarseTimer);
  QObject::connect(timer.get(), &QTimer::timeout, this, [model = QPointer<LumatelModel>(this)] {
    if (model) model->autosaveTick(false);
  });
  timer->start();
  // The old timer, if any, stops as it goes.
  setAutosaveTimer(std::move(timer));

  Recovery::removeStaleTemporaries();
  Recovery::IDs open;
  for (const DocSessionPtr& session : sessions_) open.insert(session->id());
  if (!Recovery::pending(open, now()).empty()) setSheet(Sheet::of(Sheet::Kind::recovery));
}

void LumatelModel::autosaveTick(bool force) {
  const std::chrono::duration<double> interval(prefs_.autosaveSeconds);
  const std::shared_ptr<CanvasView> view = canvas();
  std::optional<DocSession::Date> time;  // read once, and only when a session may need it
  for (const DocSessionPtr& session : sessions_) {
    const std::int64_t change = session->doc()->changeCount();
    if (change == session->savedChange || change == session->autosavedChange) continue;
    if (!time) time = now();
    if (!force && *time - session->lastAutosave < interval) continue;
    if (view && view->isBusy()) continue;
    Recovery::write(*session, false, *time);
  }
}

}  // namespace lumatel
