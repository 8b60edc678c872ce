// The export group: every export format at full and half size, its type and pixel size read
// back from the written bytes, then a transparent picture through JPEG (white underneath) and
// PNG (kept transparent).
//
// Type and size come from our own reading of the written headers (the picture layer's sniffer),
// and the transparency checks decode with our own decoder: no other program reads the bytes.
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestGroups.h"
#include "engine/io/ImageImport.h"
#include "engine/io/PhotoExport.h"
#include "platform/foundation/NamedEnum.h"
#include "platform/imageio/PictureSniffer.h"

namespace lumatel::LumatelSelfTest {
namespace {

PhotoExportOptions optionsFor(PhotoExportFormat format, double scale) {
  PhotoExportOptions options(format);
  options.quality = 0.9;
  options.scale = scale;
  options.background = RGBA(1, 1, 1, 1);
  return options;
}

void formatAndScale(STest& t, const LumatelDocument& sample, PhotoExportFormat format,
                    double scale) {
  const std::string label = std::string(displayName(format)) + " at " +
                            std::to_string(static_cast<int>(scale * 100)) + "%: ";
  std::vector<std::uint8_t> data;
  try {
    data = PhotoExport::data(sample, optionsFor(format, scale));
  } catch (const std::exception& error) {
    t.check(false, label + error.what());
    return;
  }
  const std::string type(imageio::typeIdentifier(data).value_or("?"));
  const imageio::DeclaredSize size = imageio::pixelSize(data);
  // Halves away from zero, as std::round does.
  const auto wantWidth = static_cast<std::int64_t>(std::round(sample.width() * scale));
  const auto wantHeight = static_cast<std::int64_t>(std::round(sample.height() * scale));
  t.check(type == uti(format) && size.width == wantWidth && size.height == wantHeight,
          label + type + ", " + std::to_string(size.width) + "×" + std::to_string(size.height) +
              " (want " + std::to_string(wantWidth) + "×" + std::to_string(wantHeight) + "), " +
              std::to_string(data.size() / 1024) + " KB");
}

// The pixel at (20, 15) of the transparent picture exported in the format; nothing when the
// export throws or its bytes do not decode.
std::optional<RGBA8> exportedPixel(const LumatelDocument& doc, PhotoExportFormat format) {
  try {
    const std::optional<ImportedPicture> picture =
        ImageImport::decode(PhotoExport::data(doc, optionsFor(format, 1.0)));
    if (!picture) return std::nullopt;
    return px(picture->buffer, 20, 15);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

void exports(STest& t) {
  const std::shared_ptr<LumatelDocument> sample = sampleDoc();
  for (const PhotoExportFormat format : allCases<PhotoExportFormat>()) {
    for (const double scale : {1.0, 0.5}) formatAndScale(t, *sample, format, scale);
  }

  const LumatelDocument transparent(40, 30, 72, std::nullopt);
  const std::optional<RGBA8> jpeg = exportedPixel(transparent, PhotoExportFormat::jpeg);
  if (jpeg) {
    t.check((*jpeg)[0] >= 251, "JPEG has no transparency: transparent areas become white");
  } else {
    t.check(false, "JPEG transparency → white");
  }
  const std::optional<RGBA8> png = exportedPixel(transparent, PhotoExportFormat::png);
  t.check(png && (*png)[3] == 0, "PNG keeps transparency");
}

}  // namespace lumatel::LumatelSelfTest
