// The first of several failures in file order, for work that runs out of order: channel rows
// decoded in parallel, and a damaged channel table found before the rows in front of it were
// decoded. Each failure is offered with the place it stands in the file; the earliest is kept.
#pragma once

#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>

namespace lumatel::PSDFile {

// A place in a PSD file's channel data: the layer record, the channel's position in the
// record's channel list, the row (-1 for the channel's compression code and row counts). The
// merged picture's channels come after every record.
struct FilePlace {
  std::int64_t record = 0;
  std::int64_t channel = 0;
  std::int64_t row = -1;

  friend auto operator<=>(const FilePlace&, const FilePlace&) = default;
};

class FirstError {
 public:
  FirstError() = default;
  FirstError(const FirstError& other) {
    const std::lock_guard lock(other.mutex_);
    place_ = other.place_;
    error_ = other.error_;
  }
  FirstError& operator=(const FirstError& other) {
    if (this == &other) return *this;
    const std::scoped_lock lock(mutex_, other.mutex_);
    place_ = other.place_;
    error_ = other.error_;
    return *this;
  }

  // Keeps the error when it stands before the one kept so far. Safe from several threads.
  void offer(const FilePlace& place, std::exception_ptr error) {
    const std::lock_guard lock(mutex_);
    if (!error_ || place < place_) {
      place_ = place;
      error_ = std::move(error);
    }
  }
  // The record of the earliest error, or one past every record when there is none: work on
  // later records can be left undone.
  std::int64_t record() const {
    const std::lock_guard lock(mutex_);
    return error_ ? place_.record : std::numeric_limits<std::int64_t>::max();
  }
  bool failed() const {
    const std::lock_guard lock(mutex_);
    return static_cast<bool>(error_);
  }
  void rethrow() const {
    const std::lock_guard lock(mutex_);
    if (error_) std::rethrow_exception(error_);
  }

 private:
  mutable std::mutex mutex_;
  FilePlace place_;
  std::exception_ptr error_;
};

}  // namespace lumatel::PSDFile
