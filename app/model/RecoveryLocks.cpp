/*
 * Keeps one QLockFile per recovery copy in a process-wide map behind a mutex, so that a lock lasts
 * until it is released or the process ends. The question of who holds a copy is answered from the
 * map first and from the lock file on disk second.
 */
#include "app/model/RecoveryLocks.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <map>
#include <memory>
#include <mutex>

namespace lumatel::Recovery {

namespace {

struct HeldLocks {
  std::mutex lock;
  std::map<Uuid, std::unique_ptr<QLockFile>> files;
};

HeldLocks& held() {
  static HeldLocks shared;
  return shared;
}

QString qtPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

}  // namespace

void holdLock(const Uuid& id, const std::filesystem::path& lockFile) {
  std::lock_guard guard(held().lock);
  if (held().files.contains(id)) return;
  auto file = std::make_unique<QLockFile>(qtPath(lockFile));
  // A lock never goes stale by age: only the end of its process frees it.
  file->setStaleLockTime(0);
  // This does not wait. When the lock cannot be had, the object is dropped and the map gets no
  // entry, so the next call tries again.
  if (file->tryLock(0)) held().files.emplace(id, std::move(file));
}

void releaseLock(const Uuid& id, const std::filesystem::path& lockFile) {
  {
    // The inner scope gives the mutex back before lockHolder below takes it; std::mutex is not
    // recursive, so holding it across that call would deadlock.
    std::lock_guard guard(held().lock);
    if (auto found = held().files.find(id); found != held().files.end()) {
      found->second->unlock();
      held().files.erase(found);
      return;
    }
  }
  if (lockHolder(id, lockFile) == LockHolder::none) QFile::remove(qtPath(lockFile));
}

void releaseAllLocks() {
  std::lock_guard guard(held().lock);
  // Destroying a QLockFile that holds its lock unlocks it and removes its file.
  held().files.clear();
}

LockHolder lockHolder(const Uuid& id, const std::filesystem::path& lockFile) {
  {
    std::lock_guard guard(held().lock);
    if (held().files.contains(id)) return LockHolder::thisProcess;
  }
  QLockFile probe(qtPath(lockFile));
  probe.setStaleLockTime(0);
  qint64 pid = 0;
  QString host, application;
  if (!probe.getLockInfo(&pid, &host, &application)) return LockHolder::none;
  if (pid == QCoreApplication::applicationPid() &&
      (host.isEmpty() || host == QSysInfo::machineHostName())) {
    return LockHolder::thisProcess;
  }
  // QLockFile takes over a lock whose process is gone; releasing it again leaves no file.
  if (probe.tryLock(0)) {
    probe.unlock();
    return LockHolder::none;
  }
  // Other failures, such as missing permission, count as no holder.
  return probe.error() == QLockFile::LockFailedError ? LockHolder::anotherProcess
                                                     : LockHolder::none;
}

}  // namespace lumatel::Recovery
