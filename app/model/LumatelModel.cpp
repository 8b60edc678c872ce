#include "app/model/LumatelModel.h"

#include <QPointer>

#include "app/model/RecentDocuments.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {

namespace {

QPointer<LumatelModel>& sharedModel() {
  static QPointer<LumatelModel> model;
  return model;
}

}  // namespace

LumatelModel::LumatelModel(bool loadStores, QObject* parent) : QObject(parent) {
  // Filled directly: no reaction runs while the fields are first made.
  for (Tool painting : {Tool::brush, Tool::eraser, Tool::smudge}) {
    brushes_.insert_or_assign(std::string(rawValue(painting)), defaultBrush(painting));
  }
  for (RetouchKind kind : allCases<RetouchKind>()) {
    retouch_.insert_or_assign(std::string(rawValue(kind)), defaultRetouch(kind));
  }
  if (loadStores) loadToolSettings();
  // Saves note their files in the list too, so the list's store is what tells of a change.
  connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString& key) {
    if (key == RecentDocuments::kKey) Q_EMIT recentDocumentsChanged();
  });
}

LumatelModel::~LumatelModel() = default;

LumatelModel* LumatelModel::shared() { return sharedModel().data(); }

void LumatelModel::setShared(LumatelModel* model) { sharedModel() = model; }

}  // namespace lumatel
