/*
 * Copies a picture into pixel memory of its own and turns the colour of every pixel that is not
 * opaque into straight colour through a table. Bands of rows run in parallel without locks, since
 * each band writes its own rows only and the input and the table are just read.
 */
#include "engine/tools/StraightPicture.h"

#include <cstring>

#include "engine/core/StraightColor.h"
#include "engine/paint/CoverageMask.h"
#include "platform/dispatch/ParallelBands.h"

namespace lumatel {

StraightPicture::StraightPicture(const RGBABuffer& picture)
    : width_(picture.width()),
      height_(picture.height()),
      pixels_(allocateZeroedPixels(picture.byteCount())) {
  const StraightColorTable& straight = straightColorTable();
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
  forEachBand(0, height_, kMaskRowsPerBand, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const std::uint8_t* in = picture.row(y);
      std::uint8_t* out = pixels_.get() + static_cast<std::size_t>(y) * rowBytes;
      std::memcpy(out, in, rowBytes);
      // Opaque pixels are their own straight colour; only the others are looked up.
      for (std::size_t i = 3; i < rowBytes; i += 4) {
        const std::uint8_t a = in[i];
        if (a == 255) continue;
        // The table is indexed by alpha, then by the premultiplied byte; alpha itself stays as
        // memcpy left it.
        const auto& scale = straight[a];
        out[i - 3] = scale[in[i - 3]];
        out[i - 2] = scale[in[i - 2]];
        out[i - 1] = scale[in[i - 1]];
      }
    }
  });
}

}  // namespace lumatel
