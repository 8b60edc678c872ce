// What the recovery tests share: a recovery folder of each test's own, the files in it, the
// lines the system log receives, and processes that hold a copy's lock.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLockFile>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/model/AppFolders.h"
#include "app/model/Recovery.h"
#include "app/model/RecoveryLocks.h"
#include "platform/foundation/SystemLog.h"

namespace lumatel {

// Points the application's base folder at a fresh folder while it lives; every recovery write
// has finished when it goes.
struct RecoveryFolder {
  QTemporaryDir base;
  std::filesystem::path path;

  RecoveryFolder() {
    AppFolders::setBaseOverride(std::filesystem::path(base.path().toStdString()));
    path = AppFolders::autosave();
  }
  ~RecoveryFolder() {
    Recovery::queue().sync([] {});
    Recovery::releaseAllLocks();
    AppFolders::setBaseOverride(std::nullopt);
  }

  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
      out.push_back(entry.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

inline std::string textOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// The lines the system log receives while it lives.
struct CaughtLog {
  std::vector<std::string> lines;
  LogSink previous = setSystemLogSink([this](const std::string& line) { lines.push_back(line); });
  ~CaughtLog() { setSystemLogSink(previous); }
};

// A child process that takes the lock file and holds it until the object goes (`live`), or one
// that ends at once without giving it back, leaving a stale lock behind.
class LockingChild {
 public:
  LockingChild(const std::filesystem::path& lockFile, bool live) {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("no pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      QLockFile lock(QString::fromStdString(lockFile.string()));
      lock.setStaleLockTime(0);
      const char taken = lock.tryLock(0) ? 1 : 0;
      if (::write(ends[1], &taken, 1) != 1) _exit(3);
      if (live) pause();
      _exit(0);  // no destructor runs: the lock file stays
    }
    close(ends[1]);
    char taken = 0;
    if (read(ends[0], &taken, 1) != 1 || taken != 1) ADD_FAILURE() << "the child took no lock";
    close(ends[0]);
    if (!live) reap();
  }
  ~LockingChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      reap();
    }
  }

 private:
  void reap() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  pid_t pid_ = -1;
};

}  // namespace lumatel
