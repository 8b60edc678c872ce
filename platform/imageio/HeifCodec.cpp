/*
 * Decodes the primary image of a HEIF file held in memory and encodes 8-bit pixels as HEVC in a
 * HEIF file, both through libheif. Decoding checks the declared size before any pixels are
 * decoded, asks libheif for interleaved RGBA, wraps or widens that into a QImage tagged with the
 * file's colour space, and passes it on for conversion to premultiplied sRGB. Encoding copies the
 * rows into a libheif image, compresses it, attaches the resolution as EXIF and collects the file
 * through a write callback. Each libheif object gets an owner as soon as it is obtained, so every
 * early return releases what exists so far.
 */
#include "platform/imageio/HeifCodec.h"

#include <libheif/heif.h>

#include <QColorSpace>
#include <QImage>
#include <QPointF>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imageio/PictureStructure.h"
#include "platform/imageio/RowBands.h"
#include "platform/imageio/SrgbConversion.h"

namespace lumatel::imageio {
namespace {

// One deleter serves all libheif types: the pointer's type picks the overload, and with it the
// matching release function. A unique_ptr never calls it for null.
struct HeifRelease {
  void operator()(heif_context* p) const { heif_context_free(p); }
  void operator()(heif_image_handle* p) const { heif_image_handle_release(p); }
  void operator()(heif_image* p) const { heif_image_release(p); }
  void operator()(heif_encoder* p) const { heif_encoder_release(p); }
  void operator()(heif_decoding_options* p) const { heif_decoding_options_free(p); }
  void operator()(heif_encoding_options* p) const { heif_encoding_options_free(p); }
  void operator()(heif_color_profile_nclx* p) const { heif_nclx_color_profile_free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, HeifRelease>;

bool ok(const heif_error& error) { return error.code == heif_error_Ok; }

// Builds the colour space from the coded primaries and transfer curve only. The matrix and range
// fields play no part, because the pixels are requested from libheif as RGB.
QColorSpace fromNclx(const heif_color_profile_nclx& nclx) {
  QColorSpace::TransferFunction transfer = QColorSpace::TransferFunction::SRgb;
  float gamma = 0;
  switch (nclx.transfer_characteristics) {
    case heif_transfer_characteristic_linear:
      transfer = QColorSpace::TransferFunction::Linear;
      break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
      transfer = QColorSpace::TransferFunction::Gamma;
      gamma = 2.2f;
      break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
      transfer = QColorSpace::TransferFunction::Gamma;
      gamma = 2.8f;
      break;
    default:  // sRGB, and the video curves that displays show like it
      break;
  }
  // Unspecified primaries are taken as sRGB's. Other primaries are described by the white point
  // and chromaticities in the profile structure.
  if (nclx.color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
      nclx.color_primaries == heif_color_primaries_unspecified) {
    return QColorSpace(QColorSpace::Primaries::SRgb, transfer, gamma);
  }
  return QColorSpace(QPointF(nclx.color_primary_white_x, nclx.color_primary_white_y),
                     QPointF(nclx.color_primary_red_x, nclx.color_primary_red_y),
                     QPointF(nclx.color_primary_green_x, nclx.color_primary_green_y),
                     QPointF(nclx.color_primary_blue_x, nclx.color_primary_blue_y), transfer,
                     gamma);
}

// Prefers an embedded ICC profile or the nclx values, whichever type libheif reports. A break out
// of a case, as for an empty or unreadable profile, ends at the sRGB fallback.
QColorSpace colourSpaceOf(const heif_image_handle* handle) {
  switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
      const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
      QByteArray icc(static_cast<qsizetype>(size), Qt::Uninitialized);
      if (size == 0 || !ok(heif_image_handle_get_raw_color_profile(handle, icc.data()))) break;
      return QColorSpace::fromIccProfile(icc);
    }
    case heif_color_profile_type_nclx: {
      heif_color_profile_nclx* raw = nullptr;
      if (!ok(heif_image_handle_get_nclx_color_profile(handle, &raw))) break;
      // libheif allocates this structure for the caller, who must free it.
      const Owned<heif_color_profile_nclx> nclx(raw);
      return fromNclx(*nclx);
    }
    default:
      break;
  }
  return QColorSpace(QColorSpace::SRgb);
}

// The resolution in the primary image's EXIF block. The block opens with the distance from
// the end of that 32-bit field to the TIFF header.
std::optional<double> exifResolution(const heif_image_handle* handle, std::uint64_t fileSize) {
  heif_item_id id = 0;
  // Room for one id is passed, so only the first EXIF block is considered.
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return {};
  const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
  // The first four bytes are read unconditionally below, so the block must hold them. A size
  // larger than the whole file is refused before memory is allocated for it.
  if (size < 4 || size > fileSize) return std::nullopt;
  std::vector<std::uint8_t> block(size);
  if (!ok(heif_image_handle_get_metadata(handle, id, block.data()))) return std::nullopt;
  const ByteView view(block, true);
  // A field of 6 puts the TIFF header at byte 10. The sum is made in 64 bits so that a huge field
  // cannot wrap round to a valid offset; beyond the end the view is empty.
  return tiffResolution(view.from(std::uint64_t{4} + *view.u32(0)));
}

// High-bit-depth samples (little-endian, `bits` significant) widened to Qt's 16-bit layout.
QImage widened(const std::uint8_t* plane, int stride, int width, int height, int bits,
               bool premultiplied) {
  QImage image(width, height,
               premultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64);
  if (image.isNull()) return image;
  // The top bits are repeated in the freed low bits so that full scale stays full scale. With 10
  // bits, up is 6 and down is 4: 1023 becomes 65472 | 63 = 65535. The caller admits only 9 to 16
  // bits, which keeps both shifts in range.
  const int up = 16 - bits, down = 2 * bits - 16;
  QImage& target = image;
  forRowBands(height, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const std::uint8_t* source = plane + static_cast<std::size_t>(y) * stride;
      auto* out = reinterpret_cast<std::uint16_t*>(target.scanLine(y));
      for (int i = 0; i < width * 4; ++i) {
        // Samples above the significant range are capped first, or they would overflow the 16-bit
        // result: at 10 bits, 1024 would come out as 64, almost black, instead of white.
        const std::uint32_t v = std::min<std::uint32_t>(
            source[i * 2] | (std::uint32_t{source[i * 2 + 1]} << 8), (1u << bits) - 1);
        out[i] = static_cast<std::uint16_t>((v << up) | (v >> down));
      }
    }
  });
  return image;
}

// Write callback for libheif: appends each piece to the vector passed as userdata. An exception
// must not pass through the library's C code, so running out of memory is reported as an error,
// which makes heif_context_write fail.
heif_error appendTo(heif_context*, const void* data, size_t size, void* userdata) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(userdata);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  try {
    out->insert(out->end(), bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "out of memory"};
  }
  return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

}  // namespace

DecodeResult decodeHeif(std::span<const std::uint8_t> bytes, int maxSide,
                        const PictureMemory& memory) {
  const Owned<heif_context> context(heif_context_alloc());
  if (!context) return {};
  // Tiled pictures (as phones write them) decode their tiles side by side.
  heif_context_set_max_decoding_threads(
      context.get(), static_cast<int>(std::min<std::size_t>(maximumConcurrency(), 64)));
  // The context keeps pointing into the caller's bytes, which must stay valid until it is freed at
  // the end of this function.
  if (!ok(heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(),
                                                     nullptr))) {
    return {};
  }
  heif_image_handle* rawHandle = nullptr;
  if (!ok(heif_context_get_primary_image_handle(context.get(), &rawHandle))) return {};
  const Owned<heif_image_handle> handle(rawHandle);
  const int width = heif_image_handle_get_width(handle.get());
  const int height = heif_image_handle_get_height(handle.get());
  if (width <= 0 || height <= 0) return {};
  // The ispe sizes are those stored before transformations such as cropping, so a small crop of a
  // huge picture is still measured by the huge one.
  const int largestSide = std::max({width, height, heif_image_handle_get_ispe_width(handle.get()),
                                    heif_image_handle_get_ispe_height(handle.get())});
  if (largestSide > maxSide) return {DecodeStatus::tooLarge, {}};
  // A grid picture is decoded onto a canvas of the size in its grid data, which libheif does
  // not compare with the picture's own: a few hundred bytes can ask for gigabytes. The limit
  // refuses a canvas larger than the picture before it is allocated. It also holds for coded
  // sizes, which encoders round up to whole 64-pixel blocks and tiles of up to 2048 pixels;
  // libheif refuses a side equal to the limit.
  constexpr int kBlock = 64, kLargestTile = 2048;
  // A largest side of 4000 rounds up to 4032 and gives a limit of 4033; one of 1000 is raised to
  // 2048 and gives 2049.
  const int codedSide = std::max((largestSide + kBlock - 1) / kBlock * kBlock, kLargestTile);
  heif_context_set_maximum_image_size_limit(context.get(), codedSide + 1);

  // An unknown depth is reported as a negative number and so takes the 8-bit path.
  const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8;
  const bool premultiplied = heif_image_handle_is_premultiplied_alpha(handle.get()) != 0;
  const Owned<heif_decoding_options> options(heif_decoding_options_alloc());
  if (!options) return {};
  options->strict_decoding = 1;  // damage is an error, not a picture with warnings
  heif_image* rawImage = nullptr;
  if (!ok(heif_decode_image(
          handle.get(), &rawImage, heif_colorspace_RGB,
          deep ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA,
          options.get()))) {
    return {};
  }
  const Owned<heif_image> decoded(rawImage);
  // The code below walks the plane using the handle's width and height, so a decoded image of
  // another size must not get through.
  if (heif_image_get_width(decoded.get(), heif_channel_interleaved) != width ||
      heif_image_get_height(decoded.get(), heif_channel_interleaved) != height) {
    return {};
  }
  int stride = 0;
  const std::uint8_t* plane =
      heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
  if (plane == nullptr) return {};
  QImage view;
  if (deep) {
    // This is the number of significant bits, not the 16 bits each sample occupies in memory.
    const int bits = heif_image_get_bits_per_pixel_range(decoded.get(), heif_channel_interleaved);
    if (bits < 9 || bits > 16) return {};
    view = widened(plane, stride, width, height, bits, premultiplied);
  } else {
    // This QImage borrows libheif's memory without copying, so decoded has to outlive it. The
    // stride is passed along because rows may be padded.
    view = QImage(plane, width, height, stride,
                  premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
  }
  if (view.isNull()) return {};
  // Only labels the pixels; the conversion that follows needs to know what they mean.
  view.setColorSpace(colourSpaceOf(handle.get()));
  if (!deliverPremultipliedSrgb(std::move(view), memory)) return {};
  // A missing or unreadable resolution does not fail the decode; the result just carries none.
  return {DecodeStatus::decoded, exifResolution(handle.get(), bytes.size())};
}

// Returns the finished file, or nothing as soon as a step fails. Quality is clamped to 0 to 100,
// and the alpha channel is stored only when the pixels are not marked opaque.
std::optional<std::vector<std::uint8_t>> encodeHeif(const StraightPixels& pixels, int quality,
                                                    double dpiX, double dpiY) {
  if (pixels.data == nullptr || pixels.width < 1 || pixels.height < 1) return std::nullopt;
  const Owned<heif_context> context(heif_context_alloc());
  if (!context) return std::nullopt;
  heif_encoder* rawEncoder = nullptr;
  if (!ok(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder))) {
    return std::nullopt;
  }
  const Owned<heif_encoder> encoder(rawEncoder);
  if (!ok(heif_encoder_set_lossy_quality(encoder.get(), std::clamp(quality, 0, 100)))) {
    return std::nullopt;
  }
  // libheif asks x265 for its slow preset, which takes three times as long for files within
  // two percent of the same size at the same fidelity. Encoders without presets ignore it.
  heif_encoder_set_parameter_string(encoder.get(), "preset", "medium");

  heif_image* rawImage = nullptr;
  if (!ok(heif_image_create(
          pixels.width, pixels.height, heif_colorspace_RGB,
          pixels.opaque ? heif_chroma_interleaved_RGB : heif_chroma_interleaved_RGBA, &rawImage))) {
    return std::nullopt;
  }
  const Owned<heif_image> image(rawImage);
  if (!ok(heif_image_add_plane(image.get(), heif_channel_interleaved, pixels.width, pixels.height,
                               8))) {
    return std::nullopt;
  }
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
  if (plane == nullptr) return std::nullopt;
  forRowBands(pixels.height, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      // Widening to size_t before multiplying keeps the byte offset of a large picture from
      // overflowing int. Source and target rows have separate strides.
      const std::uint8_t* source = pixels.data + static_cast<std::size_t>(y) * pixels.bytesPerRow;
      std::uint8_t* target = plane + static_cast<std::size_t>(y) * stride;
      if (!pixels.opaque) {
        std::memcpy(target, source, static_cast<std::size_t>(pixels.width) * 4);
        continue;
      }
      // Opaque pixels go into a three-byte layout, so every fourth source byte is dropped.
      for (int x = 0; x < pixels.width; ++x) {
        std::memcpy(target + x * 3, source + x * 4, 3);
      }
    }
  });

  // sRGB primaries and curve, coded with the BT.601 matrix over the full range.
  const Owned<heif_color_profile_nclx> nclx(heif_nclx_color_profile_alloc());
  const Owned<heif_encoding_options> options(heif_encoding_options_alloc());
  if (!nclx || !options) return std::nullopt;
  nclx->color_primaries = heif_color_primaries_ITU_R_BT_709_5;
  nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
  nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
  nclx->full_range_flag = 1;
  // The options only borrow this pointer, so nclx must stay alive until the encode call has
  // returned.
  options->output_nclx_profile = nclx.get();

  heif_image_handle* rawHandle = nullptr;
  if (!ok(heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(),
                                    &rawHandle))) {
    return std::nullopt;
  }
  const Owned<heif_image_handle> handle(rawHandle);
  // The metadata is attached to an image item, so this has to wait for the handle that encoding
  // returns, and must come before the file is written.
  const std::vector<std::uint8_t> exif = resolutionExif(dpiX, dpiY);
  if (!ok(heif_context_add_exif_metadata(context.get(), handle.get(), exif.data(),
                                         static_cast<int>(exif.size())))) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  // The 1 is the version of the writer structure; out reaches appendTo as its userdata.
  heif_writer writer{1, appendTo};
  if (!ok(heif_context_write(context.get(), &writer, &out))) return std::nullopt;
  return out;
}

}  // namespace lumatel::imageio
