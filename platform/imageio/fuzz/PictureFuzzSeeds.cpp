// Writes the fuzzer's seeds into a folder: small pictures of every format the decoder reads,
// in the layouts its readers take apart (alpha, grey, profiles, LZW, tiles of code widths,
// run-length rows), from this project's encoder where it writes the format and from the
// tests' writers for GIF and run-length BMP, and Qt's for plain BMP.
#include <QColorSpace>
#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/imageio/tests/PictureFixtures.h"

namespace lumatel::imageio {
namespace {

using namespace fixtures;

QImage pattern(int width, int height, bool alpha) {
  QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixelColor(x, y,
                          QColor((x * 37) & 0xFF, (y * 53) & 0xFF, ((x + y) * 11) & 0xFF,
                                 alpha ? (x * 255) / std::max(1, width - 1) : 255));
    }
  }
  return image;
}

Bytes encoded(const QImage& image, std::string_view type, PictureProperties properties = {}) {
  return encodePicture(imageFromQImage(image), type, properties).value_or(Bytes{});
}

}  // namespace
}  // namespace lumatel::imageio

int main(int argc, char** argv) {
  using namespace lumatel::imageio;
  using namespace lumatel::imageio::fixtures;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  QCoreApplication app(argc, argv);
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  int written = 0;
  const auto write = [&](const std::string& name, const Bytes& bytes) {
    if (bytes.empty()) {
      std::fprintf(stderr, "could not make %s\n", name.c_str());
      return;
    }
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ++written;
  };

  PictureProperties jpeg;
  jpeg.lossyCompressionQuality = 0.9;
  jpeg.dpiWidth = jpeg.dpiHeight = 300;
  PictureProperties lzw;
  lzw.tiffCompression = 5;
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{33, 17}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const QImage opaque = pattern(w, h, false), clear = pattern(w, h, true);
    write("jpeg-" + size + ".jpg", encoded(opaque, kJpegType, jpeg));
    write("png-" + size + ".png", encoded(opaque, kPngType));
    write("png-alpha-" + size + ".png", encoded(clear, kPngType));
    write("tiff-" + size + ".tif", encoded(opaque, kTiffType));
    write("tiff-lzw-alpha-" + size + ".tif", encoded(clear, kTiffType, lzw));
    write("heic-" + size + ".heic", encoded(opaque, kHeicType, jpeg));
    write("bmp-" + size + ".bmp", qtEncoded(opaque.convertToFormat(QImage::Format_RGB32), "bmp"));
  }
  // Grey and profiled pictures take other paths through the readers.
  QImage grey = pattern(16, 12, false).convertToFormat(QImage::Format_Grayscale8);
  write("jpeg-grey.jpg", qtEncoded(grey, "jpeg", 80));
  write("png-grey.png", qtEncoded(grey, "png"));
  QImage wide = pattern(16, 12, false);
  wide.setColorSpace(QColorSpace::DisplayP3);
  write("jpeg-profile.jpg", qtEncoded(wide, "jpeg", 80));
  write("png-profile.png", qtEncoded(wide, "png"));
  write("tiff-profile.tif", qtEncoded(wide, "tiff"));
  // GIF codes that widen to 12 bits and restart; a small one of 9-bit codes.
  std::vector<std::uint8_t> indices(64 * 48);
  std::uint32_t seed = 7;
  for (std::uint8_t& index : indices) {
    seed = seed * 1664525u + 1013904223u;
    index = static_cast<std::uint8_t>(seed >> 28);
  }
  std::vector<QColor> palette;
  for (int i = 0; i < 16; ++i) palette.emplace_back(i * 16, 255 - i * 16, i * 8);
  write("gif-lzw.gif", gifWithCodes(64, 48, palette, gifCodes(indices, 8)));
  write("gif-frames.gif", gifFile(8, 6, palette,
                                  {{8, 6, std::vector<std::uint8_t>(48, 1), 3},
                                   {4, 3, std::vector<std::uint8_t>(12, 2), {}}}));
  write("bmp-rle8.bmp",
        bmpRle8(16, 12, std::vector<std::uint8_t>(indices.begin(), indices.begin() + 16 * 12),
                palette));
  std::printf("%d seeds in %s\n", written, folder.c_str());
  return 0;
}
