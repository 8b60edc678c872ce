/*
 * Loads a photo from the shared test data into a new buffer and, for a scale other than 1, redraws
 * it at the rounded size; a missing file or a failed step gives nothing.
 */
#include "engine/tools/tests/FaceTestPictures.h"

#include <cmath>
#include <vector>

#include "platform/imageio/PictureDecoder.h"
#include "testsupport/TestData.h"

namespace lumatel::testing {

std::optional<RGBABuffer> facePhoto(const std::string& name, double scale) {
  const auto folder = sharedTestData("photos");
  if (!folder || !std::filesystem::exists(*folder / name)) return std::nullopt;
  const std::vector<unsigned char> bytes = readFile(*folder / name);
  std::optional<RGBABuffer> photo;
  const imageio::DecodeResult result = imageio::decodePicture(bytes, 20000, [&](int w, int h) {
    photo.emplace(w, h);
    return photo->data();
  });
  // The callback may already have made the buffer when decoding fails, so the status decides, not
  // whether `photo` is set.
  if (result.status != imageio::DecodeStatus::decoded) return std::nullopt;
  if (scale == 1.0) return photo;
  RGBABuffer scaled(std::lround(photo->width() * scale), std::lround(photo->height() * scale));
  const std::optional<Image> image = photo->makeCGImage();
  auto context = scaled.makeContext();
  if (!image || !context) return std::nullopt;
  context->drawImage(*image, RectF(0, 0, scaled.width(), scaled.height()));
  context.reset();
  return scaled;
}

}  // namespace lumatel::testing
