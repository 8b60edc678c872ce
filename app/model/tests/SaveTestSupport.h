// What the save, export and close tests share: a model with scripted panels, a recovery folder
// and a folder for the files of each test; the bytes of files; and the two conditions a save
// must survive that a test has to make: a folder the process may not write into (also when the
// tests run as root) and a disk that takes no more bytes.
#pragma once

#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/model/tests/ModelTestSupport.h"
#include "app/model/tests/RecoveryTestSupport.h"
#include "engine/io/LumatelFile.h"

namespace lumatel {

using FileBytes = std::vector<std::uint8_t>;

inline FileBytes bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return FileBytes(std::istreambuf_iterator<char>(in), {});
}

// The document a native file holds.
inline std::shared_ptr<LumatelDocument> reopened(const std::filesystem::path& file) {
  return LumatelFile::decode(bytesOf(file));
}

struct SaveFixture : ModelFixture {
  RecoveryFolder recovery;
  QTemporaryDir files;
  std::filesystem::path folder{files.path().toStdString()};

  // A shown picture with one committed edit, so it has unsaved changes.
  DocSessionPtr openChanged(const std::string& name, int width = 64, int height = 48) {
    DocSessionPtr session = openSession(name, width, height);
    change(*session);
    return session;
  }
  // One committed edit of the picture: a new empty layer.
  static void change(DocSession& session) {
    LumatelDocument& document = *session.doc();
    document.layers().push_back(LumatelLayer::pixelLayer("Added", document.grid()));
    document.commit("New Layer");
  }
};

// While it lives, the calling thread is refused what a folder's permissions refuse, even when
// the tests run as root: the capabilities that pass over file permissions are lowered from its
// effective set and raised again afterwards.
class PermissionsApply {
 public:
  PermissionsApply() {
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
      lowered[capability / 32].effective &= ~(1u << (capability % 32));
    }
    active_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~PermissionsApply() {
    if (active_) syscall(SYS_capset, &header_, saved_);
  }
  PermissionsApply(const PermissionsApply&) = delete;
  PermissionsApply& operator=(const PermissionsApply&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

// While it lives, no file of the process grows beyond `bytes`: a write past that fails as on a
// full disk (the signal such a write raises is ignored meanwhile).
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
};

}  // namespace lumatel
