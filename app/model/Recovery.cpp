#include "app/model/Recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "app/model/AppFolders.h"
#include "app/model/RecoveryLocks.h"
#include "engine/io/AtomicFileSink.h"
#include "engine/io/LumatelFile.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/SystemLog.h"

namespace lumatel::Recovery {

namespace {

// ".lumatel"
const std::string& extension() {
  static const std::string text = std::string(".").append(LumatelFile::fileExtension);
  return text;
}

// Which writes still count, and which identifiers have file work under way. Every discard
// counts up its identifier's generation, so a write queued under an older one finds itself
// overtaken and does nothing, and a running one stops at its next piece; then the discard
// waits only until no write of that identifier runs, and works alone on its files.
class Generations {
 public:
  std::uint64_t current(const Uuid& id) {
    std::lock_guard guard(lock_);
    return values_[id];
  }
  bool isCurrent(const Uuid& id, std::uint64_t generation) { return current(id) == generation; }

  // For a write: false, with nothing held, when it was overtaken; otherwise the identifier's
  // files are its own until finish().
  bool startWrite(const Uuid& id, std::uint64_t generation) {
    std::unique_lock guard(lock_);
    idle_.wait(guard, [&] { return !busy_.contains(id); });
    if (values_[id] != generation) return false;
    busy_.insert(id);
    return true;
  }
  // For a discard: every write queued or running is overtaken; returns once none runs, the
  // identifier's files the caller's own until finish().
  void startDiscard(const Uuid& id) {
    std::unique_lock guard(lock_);
    ++values_[id];
    idle_.wait(guard, [&] { return !busy_.contains(id); });
    busy_.insert(id);
  }
  void finish(const Uuid& id) {
    {
      std::lock_guard guard(lock_);
      busy_.erase(id);
    }
    idle_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable idle_;
  std::map<Uuid, std::uint64_t> values_;
  std::set<Uuid> busy_;
};

Generations& generations() {
  static Generations shared;
  return shared;
}

// A discard came while the write ran: what was written goes, and nothing is logged.
struct Overtaken {};

// Passes the encoder's pieces on to the copy's file while the write still counts.
class CopySink final : public ByteSink {
 public:
  CopySink(const std::filesystem::path& target, const Uuid& id, std::uint64_t generation)
      : file_(target), id_(id), generation_(generation) {}
  void write(std::span<const std::uint8_t> bytes) override {
    if (!generations().isCurrent(id_, generation_)) throw Overtaken{};
    file_.write(bytes);
  }
  void commit() { file_.commit(); }

 private:
  AtomicFileSink file_;
  Uuid id_;
  std::uint64_t generation_;
};

// The whole file, or what went wrong reading it.
std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw RecoveryError::unreadable(std::strerror(errno));
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int error = S_ISREG(status.st_mode) ? errno : EISDIR;
    ::close(fd);
    throw RecoveryError::unreadable(std::strerror(error));
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      const int error = got < 0 ? errno : EIO;
      ::close(fd);
      throw RecoveryError::unreadable(std::strerror(error));
    }
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return bytes;
}

// The sidecar's record, or nothing when it is missing, too long, unreadable or damaged.
std::optional<Info> readInfo(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > Info::kMaximumBytes) return std::nullopt;
  try {
    const std::vector<std::uint8_t> bytes = readWholeFile(path);
    return Info::decode(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const LumatelError&) {
    return std::nullopt;
  }
}

void removeOrTrash(const std::filesystem::path& path, bool moveToTrash) {
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return;
  if (moveToTrash) {
    // The Trash lives in the user's data folder. Qt 6.4, finding no such folder, moves the file
    // into "files" under the working folder instead, so the folder is made first.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile::moveToTrash(QFile::decodeName(path.c_str()));
  } else {
    std::filesystem::remove(path, error);
  }
}

// What the queue does with one copy: the preview from the frozen layers, the encoding streamed
// into the copy's file, then the sidecar.
struct Job {
  Uuid id;
  std::uint64_t generation;
  LumatelFile::Snapshot snapshot;
  Info info;

  void run() {
    if (!generations().startWrite(id, generation)) return;  // discarded while it waited
    try {
      const auto stillCounts = [this] {
        if (!generations().isCurrent(id, generation)) throw Overtaken{};
      };
      const LumatelDocument::State state{TileGrid(snapshot.width, snapshot.height), snapshot.layers,
                                         snapshot.active, nullptr, snapshot.dpi};
      snapshot.preview = LumatelFile::snapshot(state, true).preview;
      stillCounts();
      CopySink copy(fileURL(id), id, generation);
      LumatelFile::encode(snapshot, copy);
      stillCounts();
      copy.commit();
      const std::string sidecar = info.encoded();
      writeAtomically(infoURL(id), std::span(reinterpret_cast<const std::uint8_t*>(sidecar.data()),
                                             sidecar.size()));
    } catch (const Overtaken&) {
    } catch (const std::exception& error) {
      systemLog(std::string(kFailureLine) + error.what());
    }
    generations().finish(id);
  }
};

}  // namespace

SerialQueue& queue() {
  static SerialQueue shared{std::string(kQueueLabel)};
  return shared;
}

std::filesystem::path fileURL(const Uuid& id) {
  return AppFolders::autosave() / (id.string() + extension());
}

std::filesystem::path infoURL(const Uuid& id) {
  return AppFolders::autosave() / (id.string() + ".json");
}

std::filesystem::path lockURL(const Uuid& id) {
  return AppFolders::autosave() / (id.string() + ".lock");
}

Info infoOf(const DocSession& session, Date now) {
  const LumatelDocument& doc = *session.doc();
  Info info;
  info.name = session.name();
  if (session.fileURL) info.originalPath = session.fileURL->string();
  info.date = now;
  info.width = doc.width();
  info.height = doc.height();
  info.layers = static_cast<std::int64_t>(doc.allLayers().size());
  return info;
}

std::optional<Image> Item::thumbnail() const {
  try {
    // Mapped: only the manifest's and the preview's pages are read, not the copy's tiles.
    return LumatelFile::thumbnail(InputBytes::mapped(OpenFile::open(file))->bytes());
  } catch (const LumatelError&) {
    return std::nullopt;
  }
}

void write(DocSession& session, bool synchronously, Date now) {
  // The committed state only: the preview is rendered on the queue from these frozen layers.
  auto job = std::make_shared<Job>(Job{session.id(), generations().current(session.id()),
                                       LumatelFile::snapshot(*session.doc(), false),
                                       infoOf(session, now)});
  session.autosavedChange = session.doc()->changeCount();
  session.lastAutosave = now;
  holdLock(session.id(), lockURL(session.id()));
  if (synchronously) {
    queue().sync([job] { job->run(); });
  } else {
    queue().async([job] { job->run(); });
  }
}

void discard(const Uuid& id, bool moveToTrash) {
  if (queue().isCurrent()) throw SerialQueueError(queue().label());
  generations().startDiscard(id);
  removeOrTrash(fileURL(id), moveToTrash);
  removeOrTrash(infoURL(id), moveToTrash);
  releaseLock(id, lockURL(id));
  generations().finish(id);
}

std::vector<Item> pending(const IDs& excluding, Date now) {
  std::vector<Item> items;
  std::error_code error;
  const std::filesystem::path folder = AppFolders::autosave();
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return items;
  for (const std::filesystem::directory_entry& entry : entries) {
    const std::filesystem::path& file = entry.path();
    if (file.extension() != extension()) continue;
    const std::optional<Uuid> id = Uuid::parse(file.stem().string());
    if (!id || excluding.contains(*id)) continue;
    if (lockHolder(*id, lockURL(*id)) == LockHolder::anotherProcess) continue;
    items.push_back(Item{*id, readInfo(infoURL(*id)).value_or(Info::fallback(now)), file});
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.info.date > b.info.date; });
  return items;
}

DocSessionPtr restore(const Item& item, const IDs& open) {
  if (open.contains(item.id)) throw RecoveryError::alreadyOpen();
  std::shared_ptr<LumatelDocument> doc;
  try {
    doc = LumatelFile::decode(item.file);
  } catch (const FileReadError& error) {
    throw RecoveryError::unreadable(error.reason());
  }
  return std::make_shared<DocSession>(std::move(doc), item.info.name + " (recovered)", std::nullopt,
                                      item.id, true);
}

void removeStaleTemporaries() {
  std::error_code error;
  std::filesystem::directory_iterator entries(AppFolders::autosave(), error);
  if (error) return;
  std::vector<std::filesystem::path> stale;
  for (const std::filesystem::directory_entry& entry : entries) {
    // "<UUID>.lumatel.XXXXXX" or "<UUID>.json.XXXXXX": a linked temporary never renamed.
    const std::string name = entry.path().filename().string();
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) continue;
    const std::optional<Uuid> id = Uuid::parse(std::string_view(name).substr(0, dot));
    if (!id) continue;
    const std::string_view rest = std::string_view(name).substr(dot);
    const auto linkedTemporaryOf = [rest](std::string_view target) {
      return rest.size() > target.size() + 1 && rest.starts_with(target) &&
             rest[target.size()] == '.';
    };
    const bool temporary = linkedTemporaryOf(extension()) || linkedTemporaryOf(".json");
    if (temporary && lockHolder(*id, lockURL(*id)) == LockHolder::none) {
      stale.push_back(entry.path());
    }
  }
  for (const std::filesystem::path& file : stale) std::filesystem::remove(file, error);
}

}  // namespace lumatel::Recovery
