/*
 * Works out which picture extensions can be opened by asking Qt's plugins and libheif what they
 * support, and keeps the answer from the first call on.
 */
#include "platform/imageio/ReadableFormats.h"

#include <libheif/heif.h>

#include <QByteArray>
#include <QImageReader>
#include <algorithm>

namespace lumatel::imageio {

namespace {

struct Extensions {
  const char* qtFormat;  // the plugin's format name, or nullptr for libheif's
  heif_compression_format heif;
  std::vector<std::string> extensions;
};

std::vector<std::string> findReadable() {
  const QList<QByteArray> qtFormats = QImageReader::supportedImageFormats();
  const Extensions table[] = {
      {"jpeg", heif_compression_undefined, {"jpg", "jpeg"}},
      {"png", heif_compression_undefined, {"png"}},
      {"tiff", heif_compression_undefined, {"tif", "tiff"}},
      {"gif", heif_compression_undefined, {"gif"}},
      {"bmp", heif_compression_undefined, {"bmp"}},
      {nullptr, heif_compression_HEVC, {"heic", "heif"}},
      {nullptr, heif_compression_AV1, {"avif"}},
  };
  std::vector<std::string> readable;
  for (const Extensions& row : table) {
    // Both HEIF names depend on an HEVC decoder and avif on an AV1 one, so a system with only one
    // of them lists just that part.
    const bool reads = row.qtFormat ? qtFormats.contains(QByteArray(row.qtFormat))
                                    : heif_have_decoder_for_format(row.heif) != 0;
    if (reads) readable.insert(readable.end(), row.extensions.begin(), row.extensions.end());
  }
  return readable;
}

}  // namespace

const std::vector<std::string>& readablePictureExtensions() {
  // Initialised once even when threads race here; plugins that turn up after the first call do not
  // change the list.
  static const std::vector<std::string> extensions = findReadable();
  return extensions;
}

}  // namespace lumatel::imageio
