// The recovery store: copies of changed pictures in the recovery folder (AppFolders::autosave),
// written in the background so that work survives a crash, listed at the next launch and
// restored as new unsaved pictures. Per picture there are two files named by the session's
// identifier: "<UUID>.lumatel", a complete native document with its preview, and
// "<UUID>.json", its sidecar (RecoveryInfo.h). While a session has a copy, the process holds
// "<UUID>.lock", so that another running instance never offers that copy as crashed work.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/model/DocSession.h"
#include "app/model/RecoveryInfo.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/foundation/LumatelError.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Image.h"

namespace lumatel::Recovery {

using IDs = std::unordered_set<Uuid>;

class RecoveryError : public LumatelError {
 public:
  enum class Kind { unreadable, alreadyOpen };

  static RecoveryError unreadable(const std::string& reason) {
    return RecoveryError(Kind::unreadable,
                         "The recovered picture could not be read (" + reason + ").");
  }
  static RecoveryError alreadyOpen() {
    return RecoveryError(Kind::alreadyOpen, "This recovered picture is already open.");
  }

  Kind kind() const { return kind_; }

 private:
  RecoveryError(Kind kind, const std::string& message) : LumatelError(message), kind_(kind) {}
  Kind kind_;
};

// One recoverable copy as listed.
struct Item {
  Uuid id;  // the session identifier the file is named by
  Info info;
  std::filesystem::path file;  // the copy

  // The preview stored in the copy; none when it cannot be read or has none.
  std::optional<Image> thumbnail() const;
};

inline constexpr std::string_view kQueueLabel = "qaro.lumatel.autosave";
inline constexpr std::string_view kFailureLine = "Lumatel autosave failed: ";

// The one queue all recovery file work runs on, made on first use.
SerialQueue& queue();

std::filesystem::path fileURL(const Uuid& id);
std::filesystem::path infoURL(const Uuid& id);
std::filesystem::path lockURL(const Uuid& id);

// The sidecar record of the session as it stands.
Info infoOf(const DocSession& session, Date now);

// Copies the session's committed state (never a running preview, stroke or transform) with
// its sidecar. On the calling (main) thread: the state is captured and the session's
// autosavedChange and lastAutosave set to its change count and `now`, whatever comes of the
// file work; the preview, encoding and both atomic writes run on the queue, behind every
// earlier block, or while the caller waits when `synchronously`. A failure writes one line
// "Lumatel autosave failed: …" to the system log and leaves the later files unwritten.
void write(DocSession& session, bool synchronously = false,
           Date now = std::chrono::system_clock::now());

// Removes the copy and then the sidecar (to the Trash when asked), and the lock. Writes of this
// identifier still waiting on the queue are dropped and a running one stops at its next piece;
// the discard waits for nothing else, so nothing brings the files back afterwards and save and
// close never wait for other pictures' copies. Errors are ignored. From the queue itself:
// SerialQueueError.
void discard(const Uuid& id, bool moveToTrash);

// The copies in the folder, newest first (equal dates in listing order), but those of the
// excluded identifiers and those another running instance holds. A missing, unreadable or
// damaged sidecar gives Info::fallback(now). No folder: an empty list.
std::vector<Item> pending(const IDs& excluding = {}, Date now = std::chrono::system_clock::now());

// A new unsaved session of the copy ("<name> (recovered)", no file, the copy's identifier).
// Throws RecoveryError::alreadyOpen when `open` holds the identifier, RecoveryError::unreadable
// when the file cannot be read and the native file's error when it is damaged.
DocSessionPtr restore(const Item& item, const IDs& open = {});

// Deletes the temporaries killed writes left ("<UUID>.lumatel.XXXXXX", "<UUID>.json.XXXXXX")
// whose identifier no running instance, this one included, holds.
void removeStaleTemporaries();

}  // namespace lumatel::Recovery
