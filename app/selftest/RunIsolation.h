// Keeps a command-line run away from the user's own files. For its lifetime the application's
// base folder is a fresh temporary folder, and the settings store is a file inside it seeded
// with the user's values of the keys the run may change, so the user's settings file is never
// written: a run that crashes or is killed leaves it exactly as it was.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>

namespace lumatel {

class UserDefaults;

class RunIsolation {
 public:
  // The keys whose values a run starts from: the kit's theme and interface zoom, then the
  // model's preferences, brush settings, retouch settings and tool.
  static const QStringList& keptKeys();

  // Makes "qaro-lumatel-selftest-" and a fresh UUID inside the system's temporary folder (with
  // any missing folders above it), points AppFolders' base at it and puts a settings store
  // there in the process store's place, holding the user's values of keptKeys(). When the
  // folder cannot be made the run goes on: the base still points at it, and the settings live
  // in memory.
  RunIsolation();
  // Puts the user's store back, removes the folder with everything in it (failures ignored) and
  // clears the base folder's override.
  ~RunIsolation();
  RunIsolation(const RunIsolation&) = delete;
  RunIsolation& operator=(const RunIsolation&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // Where the run's settings are kept; nothing when they live in memory.
  const std::optional<QString>& settingsFile() const { return settingsFile_; }

 private:
  std::filesystem::path folder_;
  std::optional<QString> settingsFile_;
  std::unique_ptr<UserDefaults> userStore_;
};

}  // namespace lumatel
