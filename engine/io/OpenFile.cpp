/*
 * Opens a path once, accepts only a regular file, and then reads at given offsets through the one
 * descriptor, which is closed when the last shared owner lets go. Reads move no shared file
 * position, so they can come in any order.
 */
#include "engine/io/OpenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumatel {

std::shared_ptr<const OpenFile> OpenFile::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileReadError(std::strerror(errno));
  struct stat status {};
  int error = 0;
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(status.st_mode)) {
    error = EINVAL;
  }
  // The reason was saved in error because close may overwrite errno.
  if (error != 0) {
    ::close(fd);
    throw FileReadError(std::strerror(error));
  }
  return std::shared_ptr<const OpenFile>(new OpenFile(fd, status.st_size));
}

OpenFile::~OpenFile() { ::close(fd_); }

bool OpenFile::readAt(std::int64_t offset, std::span<std::uint8_t> out) const {
  if (offset < 0) return false;
  std::size_t done = 0;
  // pread may return fewer bytes than asked, so it is repeated for the rest. Reaching the end of
  // the file gives 0 and fails, with out partly filled.
  while (done < out.size()) {
    const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace lumatel
