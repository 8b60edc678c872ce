#include "platform/foundation/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

namespace lumatel {

namespace {

QString qtPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

std::string displayName(const std::filesystem::path& path) {
  return path.filename().empty() ? path.string() : path.filename().string();
}

// The rename is only durable once the folder's entry is on the disk too.
void syncFolder(const std::filesystem::path& target) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw FileWriteError(target, std::strerror(errno));
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  // Some file systems cannot sync a folder; the file itself is on the disk then.
  if (synced != 0 && error != EINVAL && error != EROFS) {
    throw FileWriteError(target, std::strerror(error));
  }
}

}  // namespace

FileWriteError::FileWriteError(const std::filesystem::path& target, const std::string& reason)
    : LumatelError("The file “" + displayName(target) + "” couldn’t be saved in the folder “" +
                   displayName(target.parent_path()) + "” (" + reason + ").") {}

struct AtomicFile::Impl {
  QSaveFile file;
  bool committed = false;
};

AtomicFile::AtomicFile(const std::filesystem::path& target)
    : target_(target), impl_(std::make_unique<Impl>()) {
  impl_->file.setFileName(qtPath(target));
  // Never fall back to writing the target in place: that is what a crash must not see.
  impl_->file.setDirectWriteFallback(false);
  if (!impl_->file.open(QIODevice::WriteOnly)) {
    throw FileWriteError(target, impl_->file.errorString().toStdString());
  }
}

AtomicFile::~AtomicFile() {
  if (!impl_->committed) impl_->file.cancelWriting();
}

void AtomicFile::write(std::span<const std::uint8_t> bytes) {
  if (impl_->committed) throw FileWriteError(target_, "the file was already finished");
  const char* data = reinterpret_cast<const char*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    const qint64 written = impl_->file.write(data, static_cast<qint64>(left));
    if (written <= 0) throw FileWriteError(target_, impl_->file.errorString().toStdString());
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

void AtomicFile::commit() {
  if (impl_->committed) throw FileWriteError(target_, "the file was already finished");
  impl_->committed = true;
  // QSaveFile flushes the temporary to the disk (fdatasync) before it renames it.
  if (!impl_->file.commit()) {
    throw FileWriteError(target_, impl_->file.errorString().toStdString());
  }
  syncFolder(target_);
}

void writeAtomically(const std::filesystem::path& target,
                     const std::function<void(const PieceWriter&)>& produce) {
  AtomicFile file(target);
  produce([&file](std::span<const std::uint8_t> bytes) { file.write(bytes); });
  file.commit();
}

void writeAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
  AtomicFile file(target);
  file.write(bytes);
  file.commit();
}

}  // namespace lumatel
