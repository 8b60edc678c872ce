/*
 * Builds the half-size picture in bands of 16 output rows, which only read the source and write
 * separate rows.
 */
#include "engine/tools/ReducedPicture.h"

#include "platform/dispatch/ParallelBands.h"

namespace lumatel {

RGBABuffer halved(const RGBABuffer& picture) {
  const int w = picture.width(), h = picture.height();
  RGBABuffer out((w + 1) / 2, (h + 1) / 2);
  forEachBand(0, out.height(), 16, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const std::uint8_t* top = picture.row(2 * y);
      // An odd height leaves the last output row with one source row; null marks that.
      const std::uint8_t* bottom = 2 * y + 1 < h ? picture.row(2 * y + 1) : nullptr;
      std::uint8_t* to = out.row(y);
      for (int x = 0; x < out.width(); ++x) {
        // Width 5 gives 3 columns, the last from column 4 alone.
        const int left = 2 * x, right = 2 * x + 1 < w ? 2 * x + 1 : -1;
        const unsigned count = (right >= 0 ? 2u : 1u) * (bottom ? 2u : 1u);
        for (int c = 0; c < 4; ++c) {
          unsigned sum = top[left * 4 + c];
          if (right >= 0) sum += top[right * 4 + c];
          if (bottom) {
            sum += bottom[left * 4 + c];
            if (right >= 0) sum += bottom[right * 4 + c];
          }
          // Adding half the count rounds to nearest: a sum of 6 over 4 pixels gives 2.
          to[x * 4 + c] = static_cast<std::uint8_t>((sum + count / 2) / count);
        }
      }
    }
  });
  return out;
}

}  // namespace lumatel
