// Small picture files made in the tests: through Qt's writers, or byte by byte where Qt writes
// no such file (GIF, CMYK or multi-page TIFF) or where a file must be damaged on purpose.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/QtInterop.h"
#include "platform/imageio/PictureDecoder.h"
#include "platform/imageio/PictureEncoder.h"

namespace lumatel::imageio::fixtures {

using Bytes = std::vector<std::uint8_t>;

// The colours of the four quadrants of the test pattern: top left, top right, bottom left,
// bottom right.
inline const QColor kTopLeft(220, 30, 30), kTopRight(30, 60, 200), kBottomLeft(40, 190, 60),
    kBottomRight(240, 240, 230);

inline QImage quadrants(int width, int height,
                        QImage::Format format = QImage::Format_RGBA8888_Premultiplied) {
  QImage image(width, height, format);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2, bottom = y >= height / 2;
      image.setPixelColor(
          x, y, bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft));
    }
  }
  return image;
}

inline Bytes qtEncoded(const QImage& image, const char* format, int quality = -1,
                       int compression = -1) {
  QByteArray out;
  QBuffer device(&out);
  device.open(QIODevice::WriteOnly);
  QImageWriter writer(&device, format);
  if (quality >= 0) writer.setQuality(quality);
  if (compression >= 0) writer.setCompression(compression);
  if (!writer.write(image)) return {};
  return Bytes(out.begin(), out.end());
}

inline void putLE16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void putLE32(Bytes& out, std::uint32_t v) {
  putLE16(out, v & 0xFFFF);
  putLE16(out, v >> 16);
}
inline void putBE32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
inline void setBE16(Bytes& bytes, std::size_t at, std::uint32_t v) {
  bytes[at] = static_cast<std::uint8_t>(v >> 8);
  bytes[at + 1] = static_cast<std::uint8_t>(v);
}
inline void setBE32(Bytes& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
inline void setLE16(Bytes& bytes, std::size_t at, std::uint32_t v) {
  bytes[at] = static_cast<std::uint8_t>(v);
  bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void setLE32(Bytes& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The offset of the first occurrence of `needle`, or npos.
inline std::size_t find(const Bytes& bytes, const std::string& needle, std::size_t from = 0) {
  if (needle.size() > bytes.size()) return std::string::npos;
  for (std::size_t i = from; i + needle.size() <= bytes.size(); ++i) {
    if (std::memcmp(bytes.data() + i, needle.data(), needle.size()) == 0) return i;
  }
  return std::string::npos;
}

inline std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Rewrites the checksum of the PNG chunk whose type starts at `typeOffset`.
inline void fixPngChunkCrc(Bytes& png, std::size_t typeOffset) {
  const std::size_t length = (std::size_t{png[typeOffset - 4]} << 24) |
                             (std::size_t{png[typeOffset - 3]} << 16) |
                             (std::size_t{png[typeOffset - 2]} << 8) | png[typeOffset - 1];
  setBE32(png, typeOffset + 4 + length, crc32(png.data() + typeOffset, 4 + length));
}

// A PNG whose header declares another size (the pixel data stays as it was).
inline Bytes pngDeclaring(Bytes png, std::uint32_t width, std::uint32_t height) {
  const std::size_t ihdr = find(png, "IHDR");
  setBE32(png, ihdr + 4, width);
  setBE32(png, ihdr + 8, height);
  fixPngChunkCrc(png, ihdr);
  return png;
}

// The PNG without its chunks of one type.
inline Bytes pngWithout(const Bytes& png, const std::string& type) {
  Bytes out(png.begin(), png.begin() + 8);
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                               (std::size_t{png[at + 2]} << 8) | png[at + 3];
    if (std::memcmp(png.data() + at + 4, type.data(), 4) != 0) {
      out.insert(out.end(), png.begin() + at, png.begin() + at + 12 + length);
    }
    at += 12 + length;
  }
  return out;
}

// The offset of the first frame header (SOF0) marker of a JPEG.
inline std::size_t jpegFrameHeader(const Bytes& jpeg) {
  return find(jpeg, std::string("\xFF\xC0", 2));
}

// A JPEG whose frame header declares another size.
inline Bytes jpegDeclaring(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
  const std::size_t sof = jpegFrameHeader(jpeg);
  setBE16(jpeg, sof + 5, height);
  setBE16(jpeg, sof + 7, width);
  return jpeg;
}

// Sets the JFIF density fields of a JPEG written by Qt (APP0 right after the start marker).
inline Bytes jpegWithJfifDensity(Bytes jpeg, std::uint8_t units, std::uint16_t density) {
  jpeg[13] = units;
  setBE16(jpeg, 14, density);
  setBE16(jpeg, 16, density);
  return jpeg;
}

struct ExifFields {
  std::optional<std::uint16_t> orientation;
  std::optional<std::uint32_t> dpi;
};

// A JPEG with an EXIF block (orientation and resolution in its first directory) inserted
// after the start marker.
inline Bytes jpegWithExif(const Bytes& jpeg, const ExifFields& fields) {
  Bytes tiff = {'I', 'I', 42, 0};
  putLE32(tiff, 8);
  const std::uint16_t count = (fields.orientation ? 1 : 0) + (fields.dpi ? 3 : 0);
  putLE16(tiff, count);
  const std::uint32_t values = 8 + 2 + count * 12u + 4;
  if (fields.orientation) {
    putLE16(tiff, 274);
    putLE16(tiff, 3);
    putLE32(tiff, 1);
    putLE32(tiff, *fields.orientation);
  }
  if (fields.dpi) {
    for (std::uint16_t tag : {282, 283}) {
      putLE16(tiff, tag);
      putLE16(tiff, 5);
      putLE32(tiff, 1);
      putLE32(tiff, values);
    }
    putLE16(tiff, 296);
    putLE16(tiff, 3);
    putLE32(tiff, 1);
    putLE32(tiff, 2);
  }
  putLE32(tiff, 0);
  if (fields.dpi) {
    putLE32(tiff, *fields.dpi);
    putLE32(tiff, 1);
  }
  Bytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  setBE16(segment, 2, static_cast<std::uint32_t>(segment.size() - 2));
  Bytes out;
  out.reserve(jpeg.size() + segment.size());
  out.push_back(jpeg[0]);
  out.push_back(jpeg[1]);
  out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

struct GifFrame {
  int width = 0, height = 0;
  std::vector<std::uint8_t> indices;  // one palette index a pixel, rows top first
  std::optional<std::uint8_t> transparentIndex;
};

// The header and logical screen of a GIF with a 256-colour global palette.
inline Bytes gifScreen(int width, int height, const std::vector<QColor>& palette) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  putLE16(out, width);
  putLE16(out, height);
  out.insert(out.end(), {0xF7, 0, 0});
  for (int i = 0; i < 256; ++i) {
    const QColor c = i < static_cast<int>(palette.size()) ? palette[i] : QColor(0, 0, 0);
    out.insert(out.end(), {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                           static_cast<std::uint8_t>(c.blue())});
  }
  return out;
}

// Appends image data to a GIF: the codes in sub-blocks of at most 255 bytes, the terminator.
inline void putGifSubBlocks(Bytes& out, const Bytes& codes) {
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), codes.begin() + at, codes.begin() + at + n);
  }
  out.push_back(0);
}

// A GIF with a 256-colour global palette. The image data is coded with 9-bit codes only,
// restarting the code table often enough that it never widens.
inline Bytes gifFile(int width, int height, const std::vector<QColor>& palette,
                     const std::vector<GifFrame>& frames) {
  Bytes out = gifScreen(width, height, palette);
  for (const GifFrame& frame : frames) {
    if (frame.transparentIndex) {
      out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, *frame.transparentIndex, 0});
    }
    out.push_back(0x2C);
    putLE16(out, 0);
    putLE16(out, 0);
    putLE16(out, frame.width);
    putLE16(out, frame.height);
    out.push_back(0);
    out.push_back(8);  // code size
    Bytes codes;
    std::uint32_t bitBuffer = 0;
    int bits = 0;
    const auto emit = [&](std::uint32_t code) {
      bitBuffer |= code << bits;
      bits += 9;
      while (bits >= 8) {
        codes.push_back(static_cast<std::uint8_t>(bitBuffer));
        bitBuffer >>= 8;
        bits -= 8;
      }
    };
    constexpr std::uint32_t kClear = 256, kEnd = 257;
    for (std::size_t i = 0; i < frame.indices.size(); ++i) {
      if (i % 100 == 0) emit(kClear);
      emit(frame.indices[i]);
    }
    emit(kEnd);
    if (bits > 0) codes.push_back(static_cast<std::uint8_t>(bitBuffer));
    putGifSubBlocks(out, codes);
  }
  out.push_back(0x3B);
  return out;
}

// The LZW codes of a GIF image, as encoders write them: codes widen up to 12 bits as the
// table grows, and a clear code starts a new table when it is full.
inline Bytes gifCodes(const std::vector<std::uint8_t>& indices, int minimumCodeSize) {
  const std::uint32_t clear = 1u << minimumCodeSize, end = clear + 1;
  std::map<std::uint32_t, std::uint32_t> table;  // (prefix code << 8 | index) → code
  std::uint32_t next = clear + 2;
  int width = minimumCodeSize + 1;
  Bytes codes;
  std::uint32_t bitBuffer = 0;
  int bits = 0;
  const auto emit = [&](std::uint32_t code) {
    bitBuffer |= code << bits;
    bits += width;
    while (bits >= 8) {
      codes.push_back(static_cast<std::uint8_t>(bitBuffer));
      bitBuffer >>= 8;
      bits -= 8;
    }
  };
  emit(clear);
  std::uint32_t prefix = indices.at(0);
  for (std::size_t i = 1; i < indices.size(); ++i) {
    const std::uint32_t key = prefix << 8 | indices[i];
    if (const auto found = table.find(key); found != table.end()) {
      prefix = found->second;
      continue;
    }
    emit(prefix);
    if (next < 4096) {
      table[key] = next++;
      if (next > (1u << width) && width < 12) ++width;
    } else {
      emit(clear);
      table.clear();
      next = clear + 2;
      width = minimumCodeSize + 1;
    }
    prefix = indices[i];
  }
  emit(prefix);
  emit(end);
  if (bits > 0) codes.push_back(static_cast<std::uint8_t>(bitBuffer));
  return codes;
}

// A GIF of one image whose data is `codes` (a code size byte of 8) in sub-blocks of 255.
inline Bytes gifWithCodes(int width, int height, const std::vector<QColor>& palette,
                          const Bytes& codes) {
  Bytes out = gifScreen(width, height, palette);
  out.push_back(0x2C);
  putLE16(out, 0);
  putLE16(out, 0);
  putLE16(out, width);
  putLE16(out, height);
  out.push_back(0);
  out.push_back(8);
  putGifSubBlocks(out, codes);
  out.push_back(0x3B);
  return out;
}

// An 8-bit run-length BMP: each row (stored bottom first) as runs of equal indices and an
// end-of-line mark, then the end-of-bitmap mark; `codedRows` rows only when given.
inline Bytes bmpRle8(int width, int height, const std::vector<std::uint8_t>& indices,
                     const std::vector<QColor>& palette, std::optional<int> codedRows = {}) {
  Bytes records;
  for (int r = 0; r < codedRows.value_or(height); ++r) {
    const std::uint8_t* row = indices.data() + static_cast<std::size_t>(height - 1 - r) * width;
    for (int x = 0; x < width;) {
      int run = 1;
      while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
      records.insert(records.end(), {static_cast<std::uint8_t>(run), row[x]});
      x += run;
    }
    records.insert(records.end(), {0, 0});
  }
  records.insert(records.end(), {0, 1});
  const std::uint32_t pixelOffset = 14 + 40 + static_cast<std::uint32_t>(palette.size()) * 4;
  Bytes out = {'B', 'M'};
  putLE32(out, pixelOffset + static_cast<std::uint32_t>(records.size()));
  putLE32(out, 0);
  putLE32(out, pixelOffset);
  putLE32(out, 40);
  putLE32(out, static_cast<std::uint32_t>(width));
  putLE32(out, static_cast<std::uint32_t>(height));
  putLE16(out, 1);
  putLE16(out, 8);
  putLE32(out, 1);  // RLE8
  putLE32(out, static_cast<std::uint32_t>(records.size()));
  putLE32(out, 2835);
  putLE32(out, 2835);
  putLE32(out, static_cast<std::uint32_t>(palette.size()));
  putLE32(out, 0);
  for (const QColor& c : palette) {
    out.insert(out.end(),
               {static_cast<std::uint8_t>(c.blue()), static_cast<std::uint8_t>(c.green()),
                static_cast<std::uint8_t>(c.red()), 0});
  }
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

struct TiffPage {
  int width = 0, height = 0;
  std::vector<std::uint16_t> bitsPerSample;  // one entry a sample
  std::uint16_t photometric = 2;             // 2 RGB, 5 separated (CMYK), 6 YCbCr
  std::uint16_t compression = 1;             // 1 none, 7 JPEG (then `pixels` is a JPEG file)
  Bytes pixels;                              // one strip: uncompressed, little-endian samples
  std::optional<std::pair<std::uint16_t, std::uint16_t>> ycbcrSubsampling;
  Bytes iccProfile;                           // stored after the strip when not empty
  std::optional<std::uint16_t> extraSamples;  // 1 associated alpha, 2 unassociated
  std::optional<std::uint32_t> dpi;
  std::uint16_t resolutionUnit = 2;
  std::optional<std::uint16_t> orientation;
  std::optional<std::uint32_t> declaredWidth;  // a width in the directory other than the data's
};

// A little-endian TIFF with each page's directory ahead of its data (unlike Qt's writer,
// which puts the directory last), so that cutting the file short cuts pixel data.
inline Bytes tiffFile(const std::vector<TiffPage>& pages) {
  Bytes out = {'I', 'I', 42, 0};
  putLE32(out, 8);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const TiffPage& page = pages[p];
    struct Entry {
      std::uint16_t tag, type;
      std::uint32_t count, value;
    };
    std::vector<Entry> entries;
    const std::uint32_t samples = static_cast<std::uint32_t>(page.bitsPerSample.size());
    entries.push_back({256, 4, 1, page.declaredWidth.value_or(page.width)});
    entries.push_back({257, 4, 1, static_cast<std::uint32_t>(page.height)});
    entries.push_back({258, 3, samples, 0});  // value patched below
    entries.push_back({259, 3, 1, page.compression});
    entries.push_back({262, 3, 1, page.photometric});
    entries.push_back({273, 4, 1, 0});  // patched
    if (page.orientation) entries.push_back({274, 3, 1, *page.orientation});
    entries.push_back({277, 3, 1, samples});
    entries.push_back({278, 4, 1, static_cast<std::uint32_t>(page.height)});
    entries.push_back({279, 4, 1, static_cast<std::uint32_t>(page.pixels.size())});
    if (page.dpi) {
      entries.push_back({282, 5, 1, 0});  // patched
      entries.push_back({283, 5, 1, 0});
    }
    entries.push_back({284, 3, 1, 1});
    if (page.dpi) entries.push_back({296, 3, 1, page.resolutionUnit});
    if (page.extraSamples) entries.push_back({338, 3, 1, *page.extraSamples});
    if (page.ycbcrSubsampling) {
      entries.push_back(
          {530, 3, 2,
           page.ycbcrSubsampling->first | std::uint32_t{page.ycbcrSubsampling->second} << 16});
    }
    if (!page.iccProfile.empty()) {
      entries.push_back({34675, 7, static_cast<std::uint32_t>(page.iccProfile.size()), 0});
    }
    const std::uint32_t directory = static_cast<std::uint32_t>(out.size());
    const std::uint32_t afterDirectory =
        directory + 2 + static_cast<std::uint32_t>(entries.size()) * 12 + 4;
    std::uint32_t cursor = afterDirectory;
    const std::uint32_t bitsOffset = cursor;
    if (samples > 2) cursor += samples * 2;
    const std::uint32_t rationals = cursor;
    if (page.dpi) cursor += 16;
    const std::uint32_t data = cursor;
    const std::uint32_t profile = data + static_cast<std::uint32_t>(page.pixels.size());
    const std::uint32_t next =
        p + 1 < pages.size() ? profile + static_cast<std::uint32_t>(page.iccProfile.size()) : 0;
    putLE16(out, static_cast<std::uint32_t>(entries.size()));
    for (Entry e : entries) {
      if (e.tag == 258) {
        e.value = samples > 2
                      ? bitsOffset
                      : page.bitsPerSample[0] | (samples > 1 ? page.bitsPerSample[1] << 16 : 0);
      }
      if (e.tag == 273) e.value = data;
      if (e.tag == 282) e.value = rationals;
      if (e.tag == 283) e.value = rationals + 8;
      if (e.tag == 34675) e.value = profile;
      putLE16(out, e.tag);
      putLE16(out, e.type);
      putLE32(out, e.count);
      putLE32(out, e.value);
    }
    putLE32(out, next);
    if (samples > 2) {
      for (std::uint16_t b : page.bitsPerSample) putLE16(out, b);
    }
    if (page.dpi) {
      for (int i = 0; i < 2; ++i) {
        putLE32(out, *page.dpi);
        putLE32(out, 1);
      }
    }
    out.insert(out.end(), page.pixels.begin(), page.pixels.end());
    out.insert(out.end(), page.iccProfile.begin(), page.iccProfile.end());
  }
  return out;
}

// An 8-bit page of one colour per quadrant, samples given per quadrant.
inline TiffPage tiffQuadrants(int width, int height, const std::vector<Bytes>& quadrantSamples,
                              std::uint16_t photometric) {
  TiffPage page;
  page.width = width;
  page.height = height;
  page.photometric = photometric;
  page.bitsPerSample.assign(quadrantSamples[0].size(), 8);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int q = (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0);
      page.pixels.insert(page.pixels.end(), quadrantSamples[q].begin(), quadrantSamples[q].end());
    }
  }
  return page;
}

inline Bytes heicOf(const QImage& image, double quality = 0.9, std::optional<double> dpi = {}) {
  PictureProperties properties;
  properties.lossyCompressionQuality = quality;
  properties.dpiWidth = dpi;
  properties.dpiHeight = dpi;
  return encodePicture(imageFromQImage(image), kHeicType, properties).value_or(Bytes{});
}

// The ispe boxes of a HEIC file hold the sizes of its images (the picture and its tiles).
inline Bytes heicDeclaring(Bytes heic, std::uint32_t width, std::uint32_t height) {
  for (std::size_t ispe = find(heic, "ispe"); ispe != std::string::npos;
       ispe = find(heic, "ispe", ispe + 4)) {
    setBE32(heic, ispe + 8, width);
    setBE32(heic, ispe + 12, height);
  }
  return heic;
}

// The outcome of decoding, with the pixels when there are some.
struct Decoded {
  DecodeResult result;
  int width = 0, height = 0;
  Bytes pixels;
  int memoryRequests = 0;

  bool ok() const { return result.status == DecodeStatus::decoded; }
  QColor pixel(int x, int y) const {
    const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return QColor(p[0], p[1], p[2], p[3]);
  }
};

inline Decoded decoded(const Bytes& bytes, int maxSide = 30000) {
  Decoded out;
  out.result = decodePicture(bytes, maxSide, [&](int width, int height) {
    ++out.memoryRequests;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return out.pixels.data();
  });
  return out;
}

// The largest difference of one channel between two colours.
inline int colourDistance(const QColor& a, const QColor& b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                   std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
}

inline std::string describe(const QColor& c) {
  std::string text = "(";
  for (const int v : {c.red(), c.green(), c.blue()}) text += std::to_string(v) + ", ";
  text += std::to_string(c.alpha());
  text += ")";
  return text;
}

}  // namespace lumatel::imageio::fixtures
