#include "app/selftest/RunIsolation.h"

#include <QFile>
#include <cstdlib>
#include <system_error>

#include "app/kit/QaZoom.h"
#include "app/kit/QaroThemes.h"
#include "app/model/AppFolders.h"
#include "app/model/LumatelModel.h"
#include "app/model/Prefs.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {
namespace {

// The system's temporary folder (TMPDIR, else /tmp), absolute. When TMPDIR names no folder the
// run's folder is still placed where it says, and cannot be made there.
std::filesystem::path systemTemporaryFolder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) {
    const char* named = std::getenv("TMPDIR");
    folder = named != nullptr && *named != '\0' ? named : "/tmp";
  }
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  return error ? folder : absolute;
}

}  // namespace

const QStringList& RunIsolation::keptKeys() {
  static const QStringList keys{
      QaroThemes::key,           QaZoom::key,           Prefs::key, LumatelModel::kBrushesKey,
      LumatelModel::kRetouchKey, LumatelModel::kToolKey};
  return keys;
}

RunIsolation::RunIsolation() {
  folder_ = systemTemporaryFolder() / ("qaro-lumatel-selftest-" + Uuid::random().string());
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
