#include "app/selftest/RunIsolation.h"

#include <QDir>
#include <QFile>
#include <system_error>

#include "app/kit/QaZoom.h"
#include "app/kit/QaroThemes.h"
#include "app/model/AppFolders.h"
#include "app/model/LumatelModel.h"
#include "app/model/Prefs.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

const QStringList& RunIsolation::keptKeys() {
  static const QStringList keys{
      QaroThemes::key,           QaZoom::key,           Prefs::key, LumatelModel::kBrushesKey,
      LumatelModel::kRetouchKey, LumatelModel::kToolKey};
  return keys;
}

RunIsolation::RunIsolation() {
  const std::filesystem::path temporary(QFile::encodeName(QDir::tempPath()).toStdString());
  folder_ = temporary / ("qaro-lumatel-selftest-" + Uuid::random().string());
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  const bool made = !error && std::filesystem::is_directory(folder_, error);
  AppFolders::setBaseOverride(folder_);

  std::unique_ptr<UserDefaults> runStore;
  if (made) {
    settingsFile_ = QFile::decodeName(folder_.c_str()) + "/Lumatel.conf";
    runStore = std::make_unique<UserDefaults>(*settingsFile_);
  } else {
    runStore = UserDefaults::inMemory();
  }
  const UserDefaults& user = UserDefaults::standard();
  for (const QString& key : keptKeys()) {
    if (const auto value = user.value(key)) runStore->setValue(key, *value);
  }
  userStore_ = UserDefaults::exchangeStandard(std::move(runStore));
}

RunIsolation::~RunIsolation() {
  // The run's store goes first: it keeps a file inside the folder.
  UserDefaults::exchangeStandard(std::move(userStore_));
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
  AppFolders::setBaseOverride(std::nullopt);
}

}  // namespace lumatel
