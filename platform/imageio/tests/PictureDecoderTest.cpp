/*
 * Builds small picture files in memory, decodes them through the fixtures and compares the outcome
 * with known pixels, sizes, resolutions or statuses. The files come from Qt's encoders, from TIFF
 * and GIF structures assembled by hand, from the HEIC helper and from libheif directly, so the
 * decoder also meets variants that Qt is not asked to write. Successful decodes are sampled inside
 * flat areas with a tolerance set per case, tight for lossless storage and wider for lossy.
 * Failing decodes are judged by status and, for oversized files and data that is no picture, also
 * by the count of memory requests staying at zero.
 */
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QColorSpace>
#include <QColorTransform>
#include <QImage>
#include <functional>

#include "platform/imageio/PictureDecoder.h"
#include "platform/imageio/PictureEncoder.h"
#include "platform/imageio/tests/PictureFixtures.h"

namespace lumatel::imageio {
namespace {

using namespace fixtures;

// Unequal sides make a swap of width and height visible, which the quarter-turn cases rely on.
// Halving them gives four quadrants of 32 × 24.
constexpr int kWidth = 64, kHeight = 48;

// The middle of each quadrant, in the order top left, top right, bottom left, bottom right. They
// lie at least 12 pixels from a colour border, away from the blur that lossy compression leaves
// there.
const QPoint kCentres[4] = {{16, 12}, {48, 12}, {16, 36}, {48, 36}};

Bytes samples(const QColor& c) {
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
          static_cast<std::uint8_t>(c.blue())};
}

// An index is 2 for the lower half plus 1 for the right half, matching the palette order passed to
// gifFile(): pixel (40, 30) gets 2 + 1 = 3, kBottomRight. Reordering one without the other would
// move the colours.
Bytes gifQuadrants() {
  GifFrame frame{kWidth, kHeight, {}, {}};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      frame.indices.push_back(
          static_cast<std::uint8_t>((y >= kHeight / 2 ? 2 : 0) + (x >= kWidth / 2 ? 1 : 0)));
    }
  }
  return gifFile(kWidth, kHeight, {kTopLeft, kTopRight, kBottomLeft, kBottomRight}, {frame});
}

TiffPage sixteenBitQuadrants() {
  TiffPage page;
  page.width = kWidth;
  page.height = kHeight;
  page.bitsPerSample = {16, 16, 16};
  const QImage source = quadrants(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const QColor c = source.pixelColor(x, y);
      // Multiplying by 257 repeats the byte in both halves of the 16-bit sample: 0xC8 becomes
      // 0xC8C8 and 255 becomes 65535. Reducing that to 8 bits gives the same byte back, so the
      // decoding test can demand a distance of 0.
      for (int v : {c.red(), c.green(), c.blue()}) putLE16(page.pixels, v * 257);
    }
  }
  return page;
}

// CMYK with no black ink: each ink is 255 minus its colour.
TiffPage cmykQuadrants() {
  std::vector<Bytes> inks;
  for (const QColor& c : {kTopLeft, kTopRight, kBottomLeft, kBottomRight}) {
    // A channel of 200 becomes an ink of 55, which without black turns back into 255 - 55 = 200.
    inks.push_back({static_cast<std::uint8_t>(255 - c.red()),
                    static_cast<std::uint8_t>(255 - c.green()),
                    static_cast<std::uint8_t>(255 - c.blue()), 0});
  }
  return tiffQuadrants(kWidth, kHeight, inks, 5);
}

TEST(PictureDecoderTest, DecodesEveryFormatIntoSrgbPixels) {
  const QImage colour = quadrants(kWidth, kHeight);
  const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
  struct Case {
    const char* name;
    Bytes bytes;
    QImage reference;  // what the quadrant centres must hold
    int tolerance;
  };
  // CMYK is allowed one level for the ink conversion, JPEG and HEIC more for quantisation and for
  // the change to luma and chroma. Grey has no chroma to lose, and its JPEG is held to 3 instead
  // of 10.
  const Case cases[] = {
      {"JPEG", qtEncoded(colour, "jpeg", 95), colour, 10},
      {"PNG", qtEncoded(colour, "png"), colour, 0},
      {"PNG palette",
       qtEncoded(
           colour.convertToFormat(QImage::Format_Indexed8, {kTopLeft.rgb(), kTopRight.rgb(),
                                                            kBottomLeft.rgb(), kBottomRight.rgb()}),
           "png"),
       colour, 0},
      {"PNG 16-bit", qtEncoded(colour.convertToFormat(QImage::Format_RGBA64), "png"), colour, 0},
      {"PNG grey", qtEncoded(grey, "png"), grey, 0},
      {"JPEG grey", qtEncoded(grey, "jpeg", 95), grey, 3},
      {"TIFF", qtEncoded(colour, "tiff", -1, 1), colour, 0},
      {"TIFF 16-bit", tiffFile({sixteenBitQuadrants()}), colour, 0},
      {"TIFF CMYK", tiffFile({cmykQuadrants()}), colour, 1},
      {"BMP", qtEncoded(colour.convertToFormat(QImage::Format_RGB32), "bmp"), colour, 0},
      {"GIF", gifQuadrants(), colour, 0},
      {"HEIC", heicOf(colour), colour, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops at a file that was never produced, before the decoder can be blamed for it.
    ASSERT_FALSE(c.bytes.empty());
    const Decoded d = decoded(c.bytes);
    ASSERT_TRUE(d.ok());
    // One picture means one request for pixel memory. The refusal tests further down read the same
    // counter and expect 0.
    EXPECT_EQ(d.memoryRequests, 1);
    ASSERT_EQ(d.width, kWidth);
    ASSERT_EQ(d.height, kHeight);
    for (const QPoint& p : kCentres) {
      const QColor expected = c.reference.pixelColor(p);
      EXPECT_LE(colourDistance(d.pixel(p.x(), p.y()), expected), c.tolerance)
          << "at " << p.x() << ", " << p.y() << ": " << describe(d.pixel(p.x(), p.y())) << " for "
          << describe(expected);
    }
  }
}

TEST(PictureDecoderTest, TransparencyComesOutPremultiplied) {
  // Straight colours with their alpha, and what premultiplying them gives.
  struct Pixel {
    QColor straight;
    QColor premultiplied;
  };
  // Premultiplying scales a channel by alpha / 255: with alpha 51, one fifth, (200, 100, 50)
  // becomes (40, 20, 10). The opaque pixel stays as it is, and the clear white must come out as
  // zeros, so colour stored under zero alpha may not leak through.
  const Pixel pixels[] = {
      {QColor(255, 0, 0, 128), QColor(128, 0, 0, 128)},
      {QColor(200, 100, 50, 51), QColor(40, 20, 10, 51)},
      {QColor(90, 180, 255, 255), QColor(90, 180, 255, 255)},
      {QColor(255, 255, 255, 0), QColor(0, 0, 0, 0)},
  };
  constexpr int kSide = 16;
  QImage straight(kSide * 4, kSide, QImage::Format_ARGB32);
  TiffPage tiff;
  tiff.width = kSide * 4;
  tiff.height = kSide;
  tiff.bitsPerSample = {8, 8, 8, 8};
  tiff.extraSamples = 2;  // unassociated alpha
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide * 4; ++x) {
      // Four vertical bands: x / kSide is 0 for x = 0 to 15 and 3 for x = 48 to 63. The same
      // straight colour goes into the Qt image and the raw TIFF samples, so both sources hold the
      // same picture.
      const QColor c = pixels[x / kSide].straight;
      straight.setPixelColor(x, y, c);
      tiff.pixels.insert(
          tiff.pixels.end(),
          {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
           static_cast<std::uint8_t>(c.blue()), static_cast<std::uint8_t>(c.alpha())});
    }
  }
  struct Case {
    const char* name;
    Bytes bytes;
    int tolerance;
  };
  // PNG and TIFF store straight colours, so their alpha has to be multiplied in while decoding.
  // The HEIC source is premultiplied before encoding and is allowed 6 levels for lossy coding even
  // at quality 1.0.
  const Case cases[] = {
      {"PNG", qtEncoded(straight, "png"), 0},
      {"TIFF", tiffFile({tiff}), 0},
      {"HEIC", heicOf(straight.convertToFormat(QImage::Format_RGBA8888_Premultiplied), 1.0), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = decoded(c.bytes);
    ASSERT_TRUE(d.ok());
    for (int i = 0; i < 4; ++i) {
      // The middle of band i: x is 8, 24, 40 or 56, clear of the neighbouring bands.
      const QColor got = d.pixel(i * kSide + kSide / 2, kSide / 2);
      EXPECT_LE(colourDistance(got, pixels[i].premultiplied), c.tolerance)
          << describe(got) << " for " << describe(pixels[i].premultiplied);
    }
  }
}

TEST(PictureDecoderTest, GifTransparencyIsClear) {
  // The last field makes index 1 transparent. Pixel 1 must then be zero in all four channels, not
  // kTopRight with an alpha of 0, because the output is premultiplied.
  GifFrame frame{4, 1, {0, 1, 1, 0}, 1};
  const Decoded d = decoded(gifFile(4, 1, {kTopLeft, kTopRight}, {frame}));
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d.pixel(0, 0), kTopLeft);
  EXPECT_EQ(d.pixel(1, 0), QColor(0, 0, 0, 0));
}

TEST(PictureDecoderTest, OnlyTheFirstFrameOrPageIsDecoded) {
  // The two GIF frames differ in colour alone, the two TIFF pages in colour and size. Running on
  // to the later one, or taking the size from it, therefore fails a check below.
  GifFrame red{8, 8, std::vector<std::uint8_t>(64, 0), {}};
  GifFrame blue{8, 8, std::vector<std::uint8_t>(64, 1), {}};
  const Bytes gif = gifFile(8, 8, {kTopLeft, kTopRight}, {red, blue});
  const Bytes tiff =
      tiffFile({tiffQuadrants(8, 8, std::vector<Bytes>(4, samples(kTopLeft)), 2),
                tiffQuadrants(16, 16, std::vector<Bytes>(4, samples(kTopRight)), 2)});
  for (const auto& [name, bytes] : {std::pair{"GIF", gif}, std::pair{"TIFF", tiff}}) {
    SCOPED_TRACE(name);
    const Decoded d = decoded(bytes);
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.width, 8);
    EXPECT_EQ(d.height, 8);
    EXPECT_EQ(d.pixel(4, 4), kTopLeft);
  }
}

TEST(PictureDecoderTest, StoredOrientationIsApplied) {
  const Bytes jpeg = qtEncoded(quadrants(kWidth, kHeight), "jpeg", 95);
  // The quadrant colours that land top left and top right, and the upright size.
  struct Case {
    const char* name;
    Bytes bytes;
    QColor topLeft, topRight;
    int width, height;
  };
  // The stored pixels are the same whatever the argument, so only the tag can account for a
  // different result.
  const auto tiffTurned = [](std::uint16_t orientation) {
    TiffPage page = tiffQuadrants(
        kWidth, kHeight,
        {samples(kTopLeft), samples(kTopRight), samples(kBottomLeft), samples(kBottomRight)}, 2);
    page.orientation = orientation;
    return tiffFile({page});
  };
  // With orientation 6 the stored left column becomes the top row: bottom left lands top left, top
  // left lands top right, and 64 × 48 becomes 48 × 64. Two neighbouring corners are enough to tell
  // these turns and the mirroring apart.
  const Case cases[] = {
      {"JPEG 1 (as stored)", jpegWithExif(jpeg, {1, {}}), kTopLeft, kTopRight, kWidth, kHeight},
      {"JPEG 2 (mirrored)", jpegWithExif(jpeg, {2, {}}), kTopRight, kTopLeft, kWidth, kHeight},
      {"JPEG 3 (half turn)", jpegWithExif(jpeg, {3, {}}), kBottomRight, kBottomLeft, kWidth,
       kHeight},
      {"JPEG 6 (quarter turn clockwise)", jpegWithExif(jpeg, {6, {}}), kBottomLeft, kTopLeft,
       kHeight, kWidth},
      {"JPEG 8 (quarter turn anticlockwise)", jpegWithExif(jpeg, {8, {}}), kTopRight, kBottomRight,
       kHeight, kWidth},
      {"TIFF 6", tiffTurned(6), kBottomLeft, kTopLeft, kHeight, kWidth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = decoded(c.bytes);
    ASSERT_TRUE(d.ok());
    ASSERT_EQ(d.width, c.width);
    ASSERT_EQ(d.height, c.height);
    // Four pixels in from a top corner lies inside a quadrant for either size. The right-hand x
    // follows the decoded width, 59 when it is 64 and 43 when it is 48.
    EXPECT_LE(colourDistance(d.pixel(4, 4), c.topLeft), 10) << describe(d.pixel(4, 4));
    EXPECT_LE(colourDistance(d.pixel(d.width - 5, 4), c.topRight), 10)
        << describe(d.pixel(d.width - 5, 4));
  }
}

TEST(PictureDecoderTest, RecordedResolutionIsRead) {
  QImage image = quadrants(16, 16);
  // QImage keeps whole dots per metre, so a value in dots per inch is approximate: 300 / 0.0254 is
  // 11811.02 and is stored as 11811.
  const auto withDpm = [&](int dotsPerMetre) {
    QImage copy = image.copy();
    copy.setDotsPerMeterX(dotsPerMetre);
    copy.setDotsPerMeterY(dotsPerMetre);
    return copy;
  };
  const Bytes jpeg = qtEncoded(withDpm(11811), "jpeg");
  TiffPage inches = tiffQuadrants(16, 16, std::vector<Bytes>(4, samples(kTopLeft)), 2);
  inches.dpi = 300;
  // The three pages differ only in their resolution tags. Unit 3 is the centimetre, and unit 1
  // means that the numbers have no absolute unit.
  TiffPage centimetres = inches;
  centimetres.dpi = 100;
  centimetres.resolutionUnit = 3;
  TiffPage unitless = inches;
  unitless.resolutionUnit = 1;
  Bytes bmpWithout = qtEncoded(image.convertToFormat(QImage::Format_RGB32), "bmp");
  // Bytes 38 and 42 of a BMP hold the horizontal and vertical pixels per metre. Zero in both
  // counts as no recorded resolution.
  setLE32(bmpWithout, 38, 0);
  setLE32(bmpWithout, 42, 0);
  struct Case {
    const char* name;
    Bytes bytes;
    std::optional<double> dpi;
  };
  // Metric densities in JPEG and PNG must come back as whole dots per inch: 118 per centimetre is
  // 118 × 2.54 = 299.72 and reads as 300, 5669 per metre is 143.99 and reads as 144. HEIC keeps
  // its fraction of 72.5. JFIF wins over EXIF when it has a unit, and EXIF is used when JFIF gives
  // merely an aspect ratio. A JFIF density of 0 with a unit is still a recorded value, so it
  // yields 0 and not nullopt, unlike the zeros in a BMP.
  const Case cases[] = {
      {"JPEG JFIF in inches", jpeg, 300},
      {"JPEG JFIF in centimetres", jpegWithJfifDensity(jpeg, 2, 118), 300},
      {"JPEG JFIF aspect ratio only", jpegWithJfifDensity(jpeg, 0, 1), std::nullopt},
      {"JPEG EXIF", jpegWithExif(jpegWithJfifDensity(jpeg, 0, 1), {{}, 240}), 240},
      {"JPEG JFIF before EXIF", jpegWithExif(jpeg, {{}, 240}), 300},
      {"JPEG JFIF of 0", jpegWithJfifDensity(jpeg, 1, 0), 0},
      {"PNG 144", qtEncoded(withDpm(5669), "png"), 144},
      {"PNG 72", qtEncoded(withDpm(2835), "png"), 72},
      {"PNG without pHYs", pngWithout(qtEncoded(image, "png"), "pHYs"), std::nullopt},
      {"TIFF inches", tiffFile({inches}), 300},
      {"TIFF centimetres", tiffFile({centimetres}), 254},
      {"TIFF without unit", tiffFile({unitless}), std::nullopt},
      {"BMP", qtEncoded(withDpm(3780).convertToFormat(QImage::Format_RGB32), "bmp"), 96},
      {"BMP without", bmpWithout, std::nullopt},
      {"GIF", gifQuadrants(), std::nullopt},
      {"HEIC", heicOf(image, 0.9, 200), 200},
      {"HEIC fractional", heicOf(image, 0.9, 72.5), 72.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = decoded(c.bytes);
    ASSERT_TRUE(d.ok());
    // Comparing presence first keeps a missing resolution distinct from one of 0. Being an ASSERT,
    // it also ends the test before an empty optional could be dereferenced.
    ASSERT_EQ(d.result.dpi.has_value(), c.dpi.has_value());
    if (c.dpi) {
      EXPECT_NEAR(*d.result.dpi, *c.dpi, 1e-9);
    }
  }
}

// A 16 × 16 HEIC of one colour written by libheif itself, with `bits` bits a sample and a
// colour box naming the primaries, as cameras and phones write them.
Bytes libheifFile(const QColor& colour, int bits, heif_color_primaries primaries) {
  constexpr int kSide = 16;
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
  heif_encoder_set_lossy_quality(encoder, 95);
  heif_image* image = nullptr;
  heif_image_create(kSide, kSide, heif_colorspace_RGB,
                    bits > 8 ? heif_chroma_interleaved_RRGGBB_LE : heif_chroma_interleaved_RGB,
                    &image);
  heif_image_add_plane(image, heif_channel_interleaved, kSide, kSide, bits);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  const int largest = (1 << bits) - 1;
  for (int y = 0; y < kSide; ++y) {
    // libheif chooses the stride, which may be longer than 16 pixels need, so rows are located
    // through it.
    std::uint8_t* row = plane + y * stride;
    for (int x = 0; x < kSide; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int byte = c == 0 ? colour.red() : c == 1 ? colour.green() : colour.blue();
        // Rescales 0..255 to 0..largest, with 127 added to round to the nearest: 200 at 10 bits is
        // (200 × 1023 + 127) / 255 = 802. At 8 bits the value is unchanged.
        const int value = (byte * largest + 127) / 255;
        if (bits > 8) {
          // Two bytes a sample, low byte first, as the RRGGBB_LE layout requires: 802 is 0x0322
          // and is written as 0x22, 0x03.
          row[(x * 3 + c) * 2] = static_cast<std::uint8_t>(value);
          row[(x * 3 + c) * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
        } else {
          row[x * 3 + c] = static_cast<std::uint8_t>(value);
        }
      }
    }
  }
  heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
  nclx->color_primaries = primaries;
  // The transfer curve is that of sRGB whatever the primaries. Display P3 shares this curve, so a
  // file with P3 primaries can be checked against Qt's DisplayP3.
  nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
  nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
  nclx->full_range_flag = 1;
  heif_encoding_options* options = heif_encoding_options_alloc();
  heif_image_set_nclx_color_profile(image, nclx);
  // The options hold a bare pointer, so nclx must outlive the encoding. Freeing the options does
  // not free it, hence the separate call below.
  options->output_nclx_profile = nclx;
  options->macOS_compatibility_workaround_no_nclx_profile = 0;  // write the colour box
  heif_context_encode_image(context, image, encoder, options, nullptr);
  Bytes out;
  // libheif delivers the file through this callback, and `user` is the Bytes given to
  // heif_context_write(). Appending keeps the result right if the data arrives in several pieces.
  heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* user) {
                       auto* bytes = static_cast<Bytes*>(user);
                       const auto* begin = static_cast<const std::uint8_t*>(data);
                       bytes->insert(bytes->end(), begin, begin + size);
                       return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                     }};
  heif_context_write(context, &writer, &out);
  heif_encoding_options_free(options);
  heif_nclx_color_profile_free(nclx);
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_context_free(context);
  return out;
}

TEST(PictureDecoderTest, HighBitDepthHeicComesOutRight) {
  const QColor colour(200, 120, 40);
  // BT.709 primaries are those of sRGB, so no colour conversion should move the result. A mistake
  // in reducing the samples to 8 bits would be far larger than 3 levels: the low byte of 802 alone
  // would give 34 in place of 200.
  for (const int bits : {10, 12}) {
    const Decoded d = decoded(libheifFile(colour, bits, heif_color_primaries_ITU_R_BT_709_5));
    ASSERT_TRUE(d.ok()) << bits;
    EXPECT_LE(colourDistance(d.pixel(8, 8), colour), 3) << bits << ": " << describe(d.pixel(8, 8));
  }
}

TEST(PictureDecoderTest, EmbeddedProfilesAreConvertedToSrgb) {
  const QColor stored(200, 30, 40);
  struct Case {
    const char* name;
    const char* format;
    QColorSpace::NamedColorSpace space;
    int tolerance;
  };
  const Case cases[] = {
      {"PNG Display P3", "png", QColorSpace::DisplayP3, 1},
      {"PNG Adobe RGB", "png", QColorSpace::AdobeRgb, 1},
      {"JPEG Display P3", "jpeg", QColorSpace::DisplayP3, 4},
      {"JPEG Adobe RGB", "jpeg", QColorSpace::AdobeRgb, 4},
      {"TIFF Adobe RGB", "tiff", QColorSpace::AdobeRgb, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(stored);
    // setColorSpace() labels the image without touching its pixels, so the file holds the raw 200,
    // 30, 40 beside a profile that says how to read them.
    image.setColorSpace(c.space);
    const Decoded d = decoded(qtEncoded(image, c.format, 100));
    ASSERT_TRUE(d.ok());
    const QColor expected =
        QColorSpace(c.space).transformationToColorSpace(QColorSpace::SRgb).map(stored);
    const QColor got = d.pixel(8, 8);
    EXPECT_LE(colourDistance(got, expected), c.tolerance)
        << describe(got) << " for " << describe(expected);
    EXPECT_GT(colourDistance(got, stored), 10) << "the profile was ignored";
  }
  // The wider primaries put the stored red further out: in sRGB it is deeper still.
  const Decoded heic = decoded(libheifFile(stored, 8, heif_color_primaries_SMPTE_EG_432_1));
  ASSERT_TRUE(heic.ok());
  const QColor expected =
      QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace::SRgb).map(stored);
  EXPECT_LE(colourDistance(heic.pixel(8, 8), expected), 6)
      << describe(heic.pixel(8, 8)) << " for " << describe(expected);
}

// Every format's file, and the ways to damage it that its reader must notice.
struct DamageCase {
  const char* name;
  Bytes bytes;
  // Edits the file in place. It expects an intact file, as the offsets it writes to are not
  // checked against the length.
  std::function<void(Bytes&)> flipHeader;
};

std::vector<DamageCase> damageCases() {
  // Noise keeps the pixel data large beside the headers, so that cuts land in it.
  QImage noisy(48, 40, QImage::Format_RGBA8888_Premultiplied);
  // A fixed seed gives the same noise on every run. The channels take the upper 24 bits, because
  // the low bits of such a generator repeat after few steps.
  std::uint32_t seed = 12345;
  for (int y = 0; y < noisy.height(); ++y) {
    for (int x = 0; x < noisy.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      noisy.setPixelColor(x, y, QColor(seed >> 24, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF));
    }
  }
  GifFrame frame{48, 40, {}, {}};
  // The cast keeps i × 7 modulo 256. As 7 is odd, each full run of 256 pixels visits all 256
  // values once, so the palette needs all its entries.
  for (int i = 0; i < 48 * 40; ++i) frame.indices.push_back(static_cast<std::uint8_t>(i * 7));
  std::vector<QColor> palette;
  for (int i = 0; i < 256; ++i) palette.emplace_back(i, 255 - i, (i * 3) & 0xFF);
  const std::vector<Bytes> inks(4, Bytes{10, 200, 30});
  // The edits leave the signatures alone, so the format is still recognised and its reader has to
  // notice the fault. In the PNG, flipping 0x10 in the low byte of the width turns 48 into 32 and
  // breaks the chunk's checksum. The first TIFF gets a directory offset far beyond its end, the
  // GIF has its global colour table flag flipped, and the HEIC's meta box, whose size sits four
  // bytes before its name, claims to run past the file.
  return {
      {"JPEG", qtEncoded(noisy, "jpeg", 90),
       [](Bytes& b) { b[jpegFrameHeader(b) + 9] = 0; }},  // no colour components
      {"PNG", qtEncoded(noisy, "png"), [](Bytes& b) { b[find(b, "IHDR") + 7] ^= 0x10; }},
      {"TIFF (directory last)", qtEncoded(noisy, "tiff", -1, 1),
       [](Bytes& b) { setLE32(b, 4, 0x7FFFFFF0); }},
      {"TIFF (directory first)", tiffFile({tiffQuadrants(48, 40, inks, 2)}),
       [](Bytes& b) { setLE16(b, 8, 0xFFFF); }},  // more entries than the file holds
      {"GIF", gifFile(48, 40, palette, {frame}), [](Bytes& b) { b[10] ^= 0x80; }},
      {"BMP", qtEncoded(noisy.convertToFormat(QImage::Format_RGB32), "bmp"),
       [](Bytes& b) { b[14] = 41; }},  // an unknown header size
      {"HEIC", heicOf(noisy), [](Bytes& b) { setBE32(b, find(b, "meta") - 4, 0xFFFFFF00u); }},
  };
}

TEST(PictureDecoderTest, DamagedFilesAreUnreadableNeverPartial) {
  for (const DamageCase& c : damageCases()) {
    SCOPED_TRACE(c.name);
    // Shows that the intact file opens, so the failures that follow come from the damage.
    ASSERT_TRUE(decoded(c.bytes).ok());
    for (const double kept : {0.1, 0.5, 0.8}) {
      const Bytes cut(c.bytes.begin(),
                      c.bytes.begin() + static_cast<std::ptrdiff_t>(c.bytes.size() * kept));
      EXPECT_EQ(decoded(cut).result.status, DecodeStatus::unreadable) << "kept " << kept;
    }
    // Without the last two bytes: the end marker of JPEG and PNG, the last pixels or the
    // directory of TIFF, BMP and HEIC, the block terminator of GIF.
    const Bytes lastCut(c.bytes.begin(), c.bytes.end() - 2);
    EXPECT_EQ(decoded(lastCut).result.status, DecodeStatus::unreadable) << "last two bytes";
    Bytes flipped = c.bytes;
    c.flipHeader(flipped);
    EXPECT_EQ(decoded(flipped).result.status, DecodeStatus::unreadable) << "header flipped";
  }
}

TEST(PictureDecoderTest, DataThatIsNoPictureIsUnreadable) {
  const std::string text = "This is a text file, not a picture.\n";
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Six of the eight inputs start with genuine signature bytes, so recognising a format must not
  // be enough to request memory. The TIFF's directory offset of 8 equals the file's length, and
  // the HEIF's 16-byte box is complete but nothing follows it.
  const Case cases[] = {
      {"empty", {}},
      {"text", Bytes(text.begin(), text.end())},
      {"JPEG start marker only", {0xFF, 0xD8, 0xFF}},
      {"PNG signature only", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
      {"TIFF header only", {'I', 'I', 42, 0, 8, 0, 0, 0}},
      {"GIF header only", {'G', 'I', 'F', '8', '9', 'a'}},
      {"BMP magic only", {'B', 'M'}},
      {"HEIF brand only", {0, 0, 0, 16, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Decoded d = decoded(c.bytes);
    EXPECT_EQ(d.result.status, DecodeStatus::unreadable) << c.name;
    EXPECT_EQ(d.memoryRequests, 0) << c.name;
  }
}

TEST(PictureDecoderTest, SizeIsRefusedFromTheHeaderBeforeAnyMemory) {
  const QImage image = quadrants(kWidth, kHeight);
  TiffPage wide = tiffQuadrants(kWidth, kHeight, std::vector<Bytes>(4, samples(kTopLeft)), 2);
  // Only the width is raised. At 100000 × 48 the pixel count stays modest, so the long side by
  // itself has to cause the refusal.
  wide.declaredWidth = 100000;
  Bytes gif = gifQuadrants();
  // A GIF states its size twice: in the logical screen at byte 6 and in the image descriptor,
  // where the 0x2C marker and four bytes of left and top come before the width, hence + 5. Both
  // are raised so that they agree.
  for (std::size_t at : {std::size_t{6}, find(gif, std::string("\x2C", 1)) + 5}) {
    setLE16(gif, at, 65000);
    setLE16(gif, at + 2, 65000);
  }
  Bytes bmp = qtEncoded(image.convertToFormat(QImage::Format_RGB32), "bmp");
  // Bytes 18 and 22 of a BMP hold its width and height, 32 bits each.
  setLE32(bmp, 18, 100000);
  setLE32(bmp, 22, 100000);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // JPEG and GIF keep each side in 16 bits, so they declare 65000, below the limit of 65535, where
  // PNG and BMP can declare 100000. The pixel data is still that of a 64 × 48 picture, so the
  // answer has to come from the declared size.
  const Case huge[] = {
      {"JPEG", jpegDeclaring(qtEncoded(image, "jpeg"), 65000, 65000)},
      {"PNG", pngDeclaring(qtEncoded(image, "png"), 100000, 100000)},
      {"TIFF", tiffFile({wide})},
      {"GIF", gif},
      {"BMP", bmp},
      {"HEIC", heicDeclaring(heicOf(image), 31000, 31000)},
  };
  for (const Case& c : huge) {
    const Decoded d = decoded(c.bytes);
    EXPECT_EQ(d.result.status, DecodeStatus::tooLarge) << c.name;
    EXPECT_EQ(d.memoryRequests, 0) << c.name;
  }
  // The ceiling itself opens; one pixel less refuses, whichever side is the longer.
  const Case real[] = {
      {"JPEG", qtEncoded(image, "jpeg")},
      {"PNG", qtEncoded(image, "png")},
      {"TIFF", qtEncoded(image, "tiff")},
      {"GIF", gifQuadrants()},
      {"BMP", qtEncoded(image, "bmp")},
      {"HEIC", heicOf(image)},
      {"JPEG turned", jpegWithExif(qtEncoded(image, "jpeg"), {6, {}})},
  };
  // The second argument of decoded() caps the longer side: 64 admits these pictures and 63 refuses
  // them. The turned JPEG is 48 × 64 once upright, so there the height meets the cap.
  for (const Case& c : real) {
    EXPECT_TRUE(decoded(c.bytes, kWidth).ok()) << c.name;
    const Decoded refused = decoded(c.bytes, kWidth - 1);
    EXPECT_EQ(refused.result.status, DecodeStatus::tooLarge) << c.name;
    EXPECT_EQ(refused.memoryRequests, 0) << c.name;
  }
}

TEST(PictureDecoderTest, PhotosBeyondQtsDefaultAllocationLimitOpen) {
  // 5800 × 5800 RGB32 is 135 MB, over Qt's own ceiling for one picture.
  QImage big(5800, 5800, QImage::Format_RGB32);
  big.fill(kBottomLeft);
  const Decoded d = decoded(qtEncoded(big, "jpeg", 80));
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d.width, 5800);
  // The last pixel of the last row shows that decoding ran to the end, not merely that the size
  // was accepted.
  EXPECT_LE(colourDistance(d.pixel(5799, 5799), kBottomLeft), 3);
}

}  // namespace
}  // namespace lumatel::imageio
