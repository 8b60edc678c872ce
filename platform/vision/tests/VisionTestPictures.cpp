/*
 * Loads a photo as premultiplied RGBA and, for a scale other than 1, redraws it at the new size
 * through a bitmap context. Missing data, a failed decode or a failed context gives nullopt, while
 * a file that exists but cannot be opened makes readFile throw.
 */
#include "platform/vision/tests/VisionTestPictures.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/imageio/PictureDecoder.h"
#include "testsupport/TestData.h"

namespace lumatel::testing {

std::optional<Image> testPhoto(const std::string& name, double scale) {
  const auto folder = sharedTestData("photos");
  if (!folder || !std::filesystem::exists(*folder / name)) return std::nullopt;
  const std::vector<unsigned char> bytes = readFile(*folder / name);
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0;
  // The callback receives the picture's size and allocates the buffer the decoder writes into, so
  // 640 x 480 gives 640 * 480 * 4 = 1228800 bytes.
  const imageio::DecodeResult result = imageio::decodePicture(bytes, 20000, [&](int w, int h) {
    width = w;
    height = h;
    pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    return pixels.data();
  });
  if (result.status != imageio::DecodeStatus::decoded) return std::nullopt;
  std::optional<Image> photo = Image::fromRGBA8Premultiplied(pixels.data(), width, height,
                                                             static_cast<std::size_t>(width) * 4);
  if (!photo || scale == 1.0) return photo;
  // Rounds to the nearest pixel: a width of 101 at scale 0.5 gives 50.5, hence 51.
  const int scaledWidth = static_cast<int>(std::lround(width * scale));
  const int scaledHeight = static_cast<int>(std::lround(height * scale));
  std::vector<std::uint8_t> scaled(static_cast<std::size_t>(scaledWidth) * scaledHeight * 4, 0);
  {
    // Draws into scaled; the block ends the context before those pixels become an image.
    auto context = BitmapContext::create(scaled.data(), scaledWidth, scaledHeight,
                                         static_cast<std::size_t>(scaledWidth) * 4,
                                         BitmapFormat::rgba8Premultiplied);
    if (!context) return std::nullopt;
    context->drawImage(*photo, RectF(0, 0, scaledWidth, scaledHeight));
  }
  return Image::fromRGBA8Premultiplied(scaled.data(), scaledWidth, scaledHeight,
                                       static_cast<std::size_t>(scaledWidth) * 4);
}

}  // namespace lumatel::testing
