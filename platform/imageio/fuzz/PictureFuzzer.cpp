// libFuzzer entry for picture decoding (run it as the folder's CMakeLists.txt says): any input
// must decode or be refused without touching memory it does not own, and a decoded picture
// must lie within the ceiling, with its memory asked for once and a finite resolution.
#include <QImageReader>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imageio/PictureDecoder.h"

namespace {

// Small enough that the densest legal picture (a few kilobytes of GIF or PNG codes can
// stand for millions of pixels) decodes inside libFuzzer's malloc limit.
constexpr int kLargestSide = 4096;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // One thread: a run is reproducible, and it keeps to the one core it was given. The limit
  // lives to the end: undoing it at exit leaves TBB's bookkeeping unreachable.
  static const lumatel::ConcurrencyLimit* const limit = new lumatel::ConcurrencyLimit(1);
  (void)limit;
  const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  for (const char* needed : {"jpeg", "png", "tiff", "gif", "bmp"}) {
    if (!formats.contains(needed)) {
      std::fprintf(stderr, "Qt's %s reader is missing: the fuzzer would test nothing\n", needed);
      std::abort();
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> pixels;
  int requests = 0, width = 0, height = 0;
  const lumatel::imageio::DecodeResult result =
      lumatel::imageio::decodePicture(std::span(data, size), kLargestSide, [&](int w, int h) {
        ++requests;
        width = w;
        height = h;
        pixels.resize(static_cast<std::size_t>(w) * h * 4);
        return pixels.data();
      });
  if (result.status == lumatel::imageio::DecodeStatus::decoded) {
    if (requests != 1 || width < 1 || height < 1) __builtin_trap();
    if (width > kLargestSide || height > kLargestSide) __builtin_trap();
    if (result.dpi && !std::isfinite(*result.dpi)) __builtin_trap();
  } else if (requests > 1) {
    __builtin_trap();
  }
  return 0;
}
