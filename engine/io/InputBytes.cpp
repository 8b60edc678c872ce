/*
 * Gives readers one view of bytes that are mapped from a file, owned in memory or borrowed. Each
 * factory points the same span at its source, and only a mapped object has a mapping to release or
 * unmap.
 */
#include "engine/io/InputBytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lumatel {

std::shared_ptr<const InputBytes> InputBytes::mapped(std::shared_ptr<const OpenFile> file) {
  // The constructor is private, so std::make_shared could not reach it.
  std::shared_ptr<InputBytes> bytes(new InputBytes());
  const auto size = static_cast<std::size_t>(file->size());
  // mmap refuses a length of 0, so an empty file keeps an empty span.
  if (size > 0) {
    void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file->descriptor(), 0);
    if (mapping == MAP_FAILED) throw FileReadError(std::strerror(errno));
    bytes->mapping_ = mapping;
    bytes->bytes_ = std::span(static_cast<const std::uint8_t*>(mapping), size);
  }
  bytes->file_ = std::move(file);
  return bytes;
}

std::shared_ptr<const InputBytes> InputBytes::held(std::vector<std::uint8_t> data) {
  std::shared_ptr<InputBytes> bytes(new InputBytes());
  bytes->held_ = std::move(data);
  // Set after the move, so that the span points into the member's own storage.
  bytes->bytes_ = bytes->held_;
  return bytes;
}

std::shared_ptr<const InputBytes> InputBytes::borrowed(std::span<const std::uint8_t> data) {
  std::shared_ptr<InputBytes> bytes(new InputBytes());
  bytes->bytes_ = data;
  return bytes;
}

InputBytes::~InputBytes() {
  if (mapping_) ::munmap(mapping_, bytes_.size());
}

void InputBytes::release(std::int64_t offset, std::int64_t length) const {
  if (!mapping_ || offset < 0 || length <= 0 || offset >= size()) return;
  static const std::int64_t page = sysconf(_SC_PAGESIZE);
  // madvise needs a page-aligned start: with 4096-byte pages, offset 5000 and length 100 give
  // first 4096 and end 5100.
  const std::int64_t first = offset / page * page;
  // Bounding the length by what remains also keeps the sum from overflowing for a huge length.
  const std::int64_t end = offset + std::min(length, size() - offset);
  // The pages are the file's, never written through this private mapping, so dropping them loses
  // nothing: advice only, and a failure leaves them resident.
  ::madvise(static_cast<std::uint8_t*>(mapping_) + first, static_cast<std::size_t>(end - first),
            MADV_DONTNEED);
}

}  // namespace lumatel
