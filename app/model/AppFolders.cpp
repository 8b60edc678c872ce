#include "app/model/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <mutex>

namespace lumatel::AppFolders {

namespace {

struct Override {
  std::mutex lock;
  std::optional<std::filesystem::path> folder;
};

Override& overrideState() {
  static Override shared;
  return shared;
}

// Creation may fail (a file in the way, no permission); the callers' own reads and writes in
// the folder then fail and report.
void makeFolder(const std::filesystem::path& folder) {
  QDir().mkpath(QFile::decodeName(folder.c_str()));
}

}  // namespace

std::optional<std::filesystem::path> baseOverride() {
  std::lock_guard guard(overrideState().lock);
  return overrideState().folder;
}

void setBaseOverride(std::optional<std::filesystem::path> folder) {
  std::lock_guard guard(overrideState().lock);
  overrideState().folder = std::move(folder);
}

std::filesystem::path base() {
  if (auto folder = baseOverride()) return *folder;
  QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty()) data = QDir::tempPath();
  const std::filesystem::path folder =
      std::filesystem::path(QFile::encodeName(data).toStdString()) / "Lumatel";
  makeFolder(folder);
  return folder;
}

std::filesystem::path autosave() {
  const std::filesystem::path folder = base() / "Autosave";
  makeFolder(folder);
  return folder;
}

}  // namespace lumatel::AppFolders
