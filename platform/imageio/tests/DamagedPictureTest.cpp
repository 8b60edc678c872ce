// Damaged pictures of every format: cut inside each of their data sections, with a size
// raised past their data, with an offset past the end of the file. Each is unreadable, and a
// size far past the data is refused before its pixels are allocated.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QColorSpace>
#include <QLoggingCategory>

#include "platform/imageio/ReaderMessages.h"
#include "platform/imageio/tests/PictureFixtures.h"
#include "testsupport/TestData.h"

namespace lumatel::imageio {
namespace {

using namespace fixtures;

// The generator starts from a fixed seed, so the picture is the same in each run and the damage
// lands on the same bytes. Noise compresses badly, which keeps the coded data long enough for the
// cuts made at fixed distances into it.
QImage noise(int width, int height) {
  QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
  std::uint32_t seed = 2024;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Unsigned arithmetic wraps at 32 bits, as this kind of generator needs. The colours come
      // from the upper three bytes because the lowest bits repeat after short periods.
      seed = seed * 1664525u + 1013904223u;
      image.setPixelColor(x, y, QColor(seed >> 24, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF));
    }
  }
  return image;
}

// Keeps the first `length` bytes as a new copy. The length must not exceed the size, since nothing
// here clamps it.
Bytes cut(const Bytes& bytes, std::size_t length) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// Takes its first argument by value, so the caller's bytes stay as they were and a temporary from
// cut() can be passed straight in.
Bytes appended(Bytes bytes, const Bytes& tail) {
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

// ---- JPEG ----

std::size_t jpegScanData(const Bytes& jpeg) {
  // The two length bytes after the marker are big-endian and count themselves but not the marker.
  // With the marker at 600 and a length of 0x000C, the coded data starts at 600 + 2 + 12 = 614.
  const std::size_t sos = find(jpeg, std::string("\xFF\xDA", 2));
  return sos + 2 + ((std::size_t{jpeg[sos + 2]} << 8) | jpeg[sos + 3]);
}

// The first segment of a marker (the 0xFF that opens it).
std::size_t jpegSegment(const Bytes& jpeg, std::uint8_t marker) {
  // The braces make a string of exactly these two characters; parentheses would choose the
  // constructor that takes a count and a character.
  return find(jpeg, std::string{'\xFF', static_cast<char>(marker)});
}

// ---- PNG ----

struct PngChunk {
  // Length and checksum are not kept here: pngOf() derives both from the type and data, so a
  // changed chunk comes out consistent again.
  std::string type;
  Bytes data;
};

// Splits a well-formed PNG into its chunks. The lengths in the file are believed as they stand, so
// this must run before a length is damaged, not after.
std::vector<PngChunk> pngChunks(const Bytes& png) {
  std::vector<PngChunk> chunks;
  // The walk starts behind the 8-byte signature. Twelve bytes are the smallest chunk: length, type
  // and checksum around no data, which is what the closing IEND chunk has.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                               (std::size_t{png[at + 2]} << 8) | png[at + 3];
    chunks.push_back({std::string(png.begin() + at + 4, png.begin() + at + 8),
                      Bytes(png.begin() + at + 8, png.begin() + at + 8 + length)});
    // A chunk of 3 data bytes moves the walk on by 15. The old checksum is stepped over, not
    // stored.
    at += 12 + length;
  }
  return chunks;
}

// The inverse of pngChunks(): writes the signature, then the chunks in the order given, so the
// caller is responsible for a legal order.
Bytes pngOf(const std::vector<PngChunk>& chunks) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const PngChunk& chunk : chunks) {
    putBE32(out, static_cast<std::uint32_t>(chunk.data.size()));
    const std::size_t type = out.size();
    out.insert(out.end(), chunk.type.begin(), chunk.type.end());
    out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    // A PNG checksum covers the type and the data but not the length, hence the start remembered
    // after the length was written. The 4 relies on the type having four characters.
    putBE32(out, crc32(out.data() + type, 4 + chunk.data.size()));
  }
  return out;
}

// The PNG with its chunks of one type changed (their checksums written anew).
template <typename Change>
Bytes pngChanging(const Bytes& png, const std::string& type, Change change) {
  std::vector<PngChunk> chunks = pngChunks(png);
  for (PngChunk& chunk : chunks) {
    // An encoder may split the image data over several chunks, so the change is applied to each
    // chunk of the type and not just to the first.
    if (chunk.type == type) change(chunk.data);
  }
  return pngOf(chunks);
}

// The PNG with a chunk inserted before its first image data chunk.
Bytes pngInserting(const Bytes& png, PngChunk inserted) {
  std::vector<PngChunk> chunks = pngChunks(png);
  const auto data = std::find_if(chunks.begin(), chunks.end(),
                                 [](const PngChunk& c) { return c.type == "IDAT"; });
  // If there were no image data chunk, the search would give the end and the new chunk would land
  // behind the last one.
  chunks.insert(data, std::move(inserted));
  return pngOf(chunks);
}

// The PNG with the checksum of its first chunk of `type` wrong.
Bytes pngWithBadChecksum(Bytes png, const std::string& type) {
  // The search finds the type's four letters; the chunk's length lies in the 4 bytes before them
  // and the data begins 4 bytes after.
  const std::size_t at = find(png, type);
  const std::size_t length = (std::size_t{png[at - 4]} << 24) | (std::size_t{png[at - 3]} << 16) |
                             (std::size_t{png[at - 2]} << 8) | png[at - 1];
  // This is the first checksum byte: for 3 data bytes, 7 past the start of the type. XOR with a
  // value other than zero is certain to change it, whatever it was, while length and data stay
  // intact.
  png[at + 4 + length] ^= 0x5A;
  return png;
}

// ---- TIFF ----

// Sets the value of an entry of the first directory of a little-endian TIFF.
Bytes tiffSetting(Bytes tiff, std::uint16_t tag, std::uint32_t value) {
  // Only the low two bytes of the directory's offset are read, so the directory must start within
  // the first 64 KB. The files used here have it ahead of the strip.
  const std::size_t directory = tiff[4] | (std::size_t{tiff[5]} << 8);
  const std::size_t count = tiff[directory] | (std::size_t{tiff[directory + 1]} << 8);
  for (std::size_t i = 0; i < count; ++i) {
    // The directory opens with a 2-byte count, followed by entries of 12 bytes: tag, type, count
    // and value. Entry 2 therefore begins 26 bytes into the directory.
    const std::size_t entry = directory + 2 + i * 12;
    // A tag that is not in the directory leaves the copy unchanged, without an error.
    if ((tiff[entry] | (tiff[entry + 1] << 8)) != tag) continue;
    // Type 3 is a 16-bit value, which a little-endian file keeps in the first two bytes of the
    // 4-byte field. Writing only those two leaves the rest of the field alone.
    if ((tiff[entry + 2] | (tiff[entry + 3] << 8)) == 3) {
      setLE16(tiff, entry + 8, value);
    } else {
      setLE32(tiff, entry + 8, value);
    }
  }
  return tiff;
}

// formatCases() also calls this for the profile's size, to work out where the profile starts in
// the finished TIFF, so it has to give the same bytes as the ones stored in the page.
Bytes adobeRgbProfile() {
  const QByteArray icc = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
  return Bytes(icc.begin(), icc.end());
}

// A page of 8-bit RGB noise with an Adobe RGB profile stored after its one strip.
TiffPage tiffWithProfile(const QImage& image) {
  TiffPage page;
  page.width = image.width();
  page.height = image.height();
  page.bitsPerSample = {8, 8, 8};
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Alpha is dropped and the rows are packed without padding, so the strip has width × height
      // × 3 bytes. formatCases() counts on that to find the strip's start.
      page.pixels.insert(page.pixels.end(),
                         {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                          static_cast<std::uint8_t>(c.blue())});
    }
  }
  page.iccProfile = adobeRgbProfile();
  return page;
}

// A page whose one strip is a whole JPEG file, as scanners write them.
TiffPage tiffWithJpegStrip(const Bytes& jpeg, int width, int height) {
  TiffPage page;
  page.width = width;
  page.height = height;
  page.bitsPerSample = {8, 8, 8};
  // Photometric 6 is YCbCr and compression 7 is JPEG in the TIFF tags, so the strip's bytes are
  // handed to a JPEG decoder as they are.
  page.photometric = 6;
  page.compression = 7;
  page.pixels = jpeg;
  // Eleven bytes from the frame header's marker lies the first component's sampling byte, with the
  // horizontal factor in the high half and the vertical one in the low half. 0x22 gives the pair
  // 2, 2, so the TIFF tag says the same as the JPEG inside it.
  const std::uint8_t lumaSampling = jpeg[jpegFrameHeader(jpeg) + 11];
  page.ycbcrSubsampling =
      std::pair<std::uint16_t, std::uint16_t>(lumaSampling >> 4, lumaSampling & 0x0F);
  return page;
}

// ---- GIF and BMP ----

std::vector<QColor> greyPalette() {
  // With 256 entries, each value a byte can take is a valid index, which noiseIndices() relies on.
  std::vector<QColor> palette;
  for (int i = 0; i < 256; ++i) palette.emplace_back(i, i, i);
  return palette;
}

// Indices over the full byte range with few repeats, so the GIF coder finds little to join and its
// code table fills quickly. The seed is fixed for the same reason as in noise().
std::vector<std::uint8_t> noiseIndices(int count) {
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(count));
  std::uint32_t seed = 99;
  for (std::uint8_t& index : indices) {
    seed = seed * 1664525u + 1013904223u;
    index = static_cast<std::uint8_t>(seed >> 24);
  }
  return indices;
}

// Quadrants of palette indices 0 to 3.
std::vector<std::uint8_t> quadrantIndices(int width, int height) {
  std::vector<std::uint8_t> indices;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The lower half adds 2 and the right half adds 1. In a 48 × 40 picture, (23, 19) is 0, (24,
      // 19) is 1, (23, 20) is 2 and (24, 20) is 3; the equal neighbours give run-length coding its
      // runs.
      indices.push_back(static_cast<std::uint8_t>((y >= height / 2 ? 2 : 0) + (x >= width / 2)));
    }
  }
  return indices;
}

// One damaged variant of a file; the name is printed when an expectation about it fails.
struct Damage {
  std::string name;
  Bytes bytes;
};

// A file that decodes, the size it must decode to, and the variants derived from it. Having the
// valid file alongside shows that a refusal comes from the damage and not from the format or the
// way the file was made.
struct FormatCase {
  const char* format;
  Bytes valid;
  int width, height;
  std::vector<Damage> damaged;
};

// Builds the table behind the main test. Each block makes one valid file, locates its sections by
// searching or by counting from an end, and alters copies, so the offsets follow the file instead
// of being fixed numbers.
std::vector<FormatCase> formatCases() {
  constexpr int kWidth = 48, kHeight = 40;
  const QImage image = noise(kWidth, kHeight);
  std::vector<FormatCase> cases;

  {  // JPEG with a colour profile
    QImage withProfile = image.copy();
    withProfile.setColorSpace(QColorSpace::DisplayP3);
    const Bytes jpeg = qtEncoded(withProfile, "jpeg", 90);
    // Marker 0xE2 is the application segment that carries ICC profiles; the cut 200 bytes into it
    // needs a profile longer than that.
    const std::size_t scan = jpegScanData(jpeg), profile = jpegSegment(jpeg, 0xE2);
    // Halfway between the first coded byte and the end of the file: with coded data from 1,000 to
    // 5,000, the cut falls at 3,000.
    const std::size_t insideScan = scan + (jpeg.size() - scan) / 2;
    Bytes tableTooLong = jpeg;
    // Marker 0xDB opens a quantization table, and its length field follows the two marker bytes.
    // 0xFFFF claims 65,535 bytes, more than this small file has left.
    setBE16(tableTooLong, jpegSegment(jpeg, 0xDB) + 2, 0xFFFF);
    cases.push_back({"JPEG",
                     jpeg,
                     kWidth,
                     kHeight,
                     {
                         {"cut inside the scan data", cut(jpeg, insideScan)},
                         {"cut inside the scan data, closed with the end marker",
                          appended(cut(jpeg, insideScan), {0xFF, 0xD9})},
                         {"cut inside the profile", cut(jpeg, profile + 200)},
                         {"height raised past the scan data", jpegDeclaring(jpeg, kWidth, 160)},
                         {"table segment reaching past the end", tableTooLong},
                     }});
  }
  {  // PNG with a colour profile
    QImage withProfile = image.copy();
    withProfile.setColorSpace(QColorSpace::DisplayP3);
    const Bytes png = qtEncoded(withProfile, "png");
    Bytes dataTooLong = png;
    // The length sits in the 4 bytes before the type. This value is still legal for a PNG chunk,
    // so what is wrong with it is only that the file is shorter.
    setBE32(dataTooLong, find(png, "IDAT") - 4, 0x00FFFFFF);
    // Halving the data through pngChanging() writes fitting lengths and checksums, so the chunks
    // are sound and only the compressed stream inside them ends early. The plain cut breaks the
    // chunk itself.
    cases.push_back(
        {"PNG",
         png,
         kWidth,
         kHeight,
         {
             {"cut inside the image data chunk", cut(png, find(png, "IDAT") + 100)},
             {"image data cut short in a whole chunk",
              pngChanging(png, "IDAT", [](Bytes& data) { data.resize(data.size() / 2); })},
             {"profile chunk damaged", pngWithBadChecksum(png, "iCCP")},
             {"height raised past the image data", pngDeclaring(png, kWidth, 160)},
             {"image data chunk reaching past the end", dataTooLong},
         }});
  }
  {  // TIFF, directory first, its profile after the strip
    const Bytes tiff = tiffFile({tiffWithProfile(image)});
    // The profile is the last thing in the file, so both starts are found by counting back from
    // the end: first the profile's size, then the strip's 48 × 40 × 3 = 5,760 bytes.
    const std::size_t profile = tiff.size() - adobeRgbProfile().size();
    const std::size_t strip = profile - std::size_t{kWidth} * kHeight * 3;
    // Tag 257 is the height and 273 the strip's offset. A height of 160 would need 23,040 bytes of
    // pixels where 5,760 are stored.
    cases.push_back({"TIFF",
                     tiff,
                     kWidth,
                     kHeight,
                     {
                         {"cut inside the strip", cut(tiff, strip + 1000)},
                         {"cut inside the profile", cut(tiff, profile + 100)},
                         {"height raised past the strip", tiffSetting(tiff, 257, 160)},
                         {"strip offset past the end", tiffSetting(tiff, 273, 100000)},
                     }});
  }
  {  // TIFF with JPEG-compressed data: only libtiff's warning tells the damage
    const Bytes jpeg = qtEncoded(image, "jpeg", 90);
    const Bytes tiff = tiffFile({tiffWithJpegStrip(jpeg, kWidth, kHeight)});
    Bytes brokenScan = tiff;
    // The strip is a complete JPEG file, so its opening marker gives the strip's place in the
    // TIFF, and offsets found in the JPEG can be added to it.
    const std::size_t strip = find(tiff, std::string("\xFF\xD8", 2));
    const std::size_t insideScan = strip + jpegScanData(jpeg) + 300;
    // An end marker is written over two coded bytes. The file's size and the strip's recorded
    // length stay right, so a check of the TIFF's structure alone has nothing to object to.
    brokenScan[insideScan] = 0xFF;
    brokenScan[insideScan + 1] = 0xD9;
    cases.push_back({"TIFF with JPEG strip",
                     tiff,
                     kWidth,
                     kHeight,
                     {
                         {"scan data of the strip ending early", brokenScan},
                         {"cut inside the strip", cut(tiff, insideScan)},
                     }});
  }
  {  // GIF whose codes widen to 12 bits and restart several times
    // Larger than the other pictures because the code table must fill more than once: a GIF table
    // ends at 4,096 codes, and 128 × 96 gives 12,288 noisy indices to code.
    constexpr int kGifWidth = 128, kGifHeight = 96;
    const Bytes codes = gifCodes(noiseIndices(kGifWidth * kGifHeight), 8);
    const Bytes gif = gifWithCodes(kGifWidth, kGifHeight, greyPalette(), codes);
    Bytes blockTooLong = gif;
    // The last byte is the trailer and the one before it the empty block that closes the image
    // data, so only one byte follows the claimed 200.
    blockTooLong[gif.size() - 2] = 200;  // the terminator claims a block of 200 bytes
    // The shortened codes are packed into blocks again by gifWithCodes(), so the block structure
    // is whole and only the pixels run out. Doubling the height does the reverse: 24,576 pixels
    // are declared and codes for 12,288 supplied.
    cases.push_back(
        {"GIF",
         gif,
         kGifWidth,
         kGifHeight,
         {
             {"cut inside the image's block", cut(gif, gif.size() / 2)},
             {"codes cut short in whole blocks",
              gifWithCodes(kGifWidth, kGifHeight, greyPalette(), cut(codes, codes.size() * 3 / 4))},
             {"height raised past the codes",
              gifWithCodes(kGifWidth, kGifHeight * 2, greyPalette(), codes)},
             {"block reaching past the end", blockTooLong},
             {"no trailer", cut(gif, gif.size() - 1)},
         }});
  }
  {  // BMP, uncompressed
    const Bytes bmp = qtEncoded(image.convertToFormat(QImage::Format_RGB32), "bmp");
    Bytes raised = bmp, pastTheEnd = bmp;
    // In a BMP, byte 22 holds the height and byte 10 the offset of the pixel data, both as
    // little-endian 32-bit values. The rows stay those of a picture 40 high.
    setLE32(raised, 22, 160);
    setLE32(pastTheEnd, 10, static_cast<std::uint32_t>(bmp.size() + 10));
    cases.push_back({"BMP",
                     bmp,
                     kWidth,
                     kHeight,
                     {
                         {"cut inside the pixel rows", cut(bmp, bmp.size() * 3 / 5)},
                         {"height raised past the rows", raised},
                         {"pixel data offset past the end", pastTheEnd},
                     }});
  }
  {  // BMP, run-length coded
    // The order matters: quadrantIndices() numbers the quadrants top left, top right, bottom left,
    // bottom right.
    const std::vector<QColor> inks = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};
    const std::vector<std::uint8_t> indices = quadrantIndices(kWidth, kHeight);
    const Bytes bmp = bmpRle8(kWidth, kHeight, indices, inks);
    Bytes raised = bmp;
    setLE32(raised, 22, 160);
    cases.push_back({"BMP run-length",
                     bmp,
                     kWidth,
                     kHeight,
                     {
                         {"cut inside the records", cut(bmp, bmp.size() - 20)},
                         {"end of bitmap before the last row",
                          bmpRle8(kWidth, kHeight, indices, inks, kHeight / 2)},
                         {"height raised past the records", raised},
                     }});
  }
  {  // HEIC
    const Bytes heic = heicOf(image);
    Bytes metaTooLong = heic;
    // A box's size stands in the 4 bytes before its type. This one claims nearly 4 GB, so adding
    // it to the box's start passes the end of the file by far, and would wrap in 32-bit
    // arithmetic.
    setBE32(metaTooLong, find(heic, "meta") - 4, 0xFFFFFF00u);
    // The coded data begins right behind the four letters of the type; the cut below falls halfway
    // between here and the end.
    const std::size_t coded = find(heic, "mdat") + 4;
    cases.push_back(
        {"HEIC",
         heic,
         kWidth,
         kHeight,
         {
             {"cut inside the coded data", cut(heic, coded + (heic.size() - coded) / 2)},
             {"size raised past the coded data", heicDeclaring(heic, kWidth, 160)},
             {"meta box reaching past the end", metaTooLong},
         }});
  }
  return cases;
}

// Runs the table from formatCases(): each valid file must decode at its size, then each variant
// must be refused.
TEST(DamagedPictureTest, EveryDataSectionCutRaisedOrPointedPastTheEndIsUnreadable) {
  for (const FormatCase& c : formatCases()) {
    SCOPED_TRACE(c.format);
    const Decoded whole = decoded(c.valid);
    // Fatal on purpose: if the valid file did not decode, the refusals that follow would prove
    // nothing.
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(whole.width, c.width);
    EXPECT_EQ(whole.height, c.height);
    for (const Damage& damage : c.damaged) {
      const Decoded d = decoded(damage.bytes);
      EXPECT_EQ(d.result.status, DecodeStatus::unreadable) << damage.name;
      // The status alone would also fit a decoder that asks for the pixels and fails halfway. Zero
      // requests shows that the refusal came before the caller was asked for memory.
      EXPECT_EQ(d.memoryRequests, 0) << damage.name;
    }
  }
}

// The counterpart of the test above: oddities that cost no pixels or colours must not turn a
// readable picture into a refused one.
TEST(DamagedPictureTest, HarmlessNotesKeepThePicture) {
  const QImage image = noise(48, 40);
  const Bytes jpeg = qtEncoded(image, "jpeg", 90);
  const Bytes png = qtEncoded(image, "png");
  Bytes jpegWithApp9 = jpeg;
  // Inserted right after the two bytes of the start marker. The length 0x0006 counts its own two
  // bytes and the four letters, so the segment is well formed and merely unknown.
  jpegWithApp9.insert(jpegWithApp9.begin() + 2, {0xFF, 0xE9, 0x00, 0x06, 'n', 'o', 't', 'e'});
  Bytes jpegWithJunk = jpeg;
  // Two bytes from the end is just before the end marker, so the coded data is complete when the
  // junk begins.
  jpegWithJunk.insert(jpegWithJunk.end() - 2, {'j', 'u', 'n', 'k'});
  TiffPage unknownTag = tiffWithProfile(image);
  // Without the profile, the altered directory entry is the one thing in this file that a reader
  // could remark on.
  unknownTag.iccProfile.clear();
  Bytes tiffWithUnknownType = tiffFile({unknownTag});
  // Entry 0 (the width) stays; turn the compression entry into an unknown tag of unknown type.
  const std::size_t compression = find(tiffWithUnknownType, std::string("\x03\x01\x03\x00", 4));
  // With this entry gone, the file names no compression and readers fall back to none, which is
  // how the strip is stored. The new tag also breaks the ascending order of the directory, another
  // thing that must pass.
  setLE16(tiffWithUnknownType, compression, 50001);
  setLE16(tiffWithUnknownType, compression + 2, 99);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // The PNG chunks are inserted with a right checksum and then spoiled, so the checksum is their
  // only defect. The small first letter of both types marks them as chunks a reader may do
  // without.
  const Case cases[] = {
      {"JPEG with an unknown application segment", jpegWithApp9},
      {"JPEG with junk before its end marker", jpegWithJunk},
      {"PNG with an unknown chunk of a wrong checksum",
       pngWithBadChecksum(pngInserting(png, {"zzTp", {1, 2, 3}}), "zzTp")},
      {"PNG with a text chunk of a wrong checksum",
       pngWithBadChecksum(pngInserting(png, {"tEXt", {'K', 0, 'v'}}), "tEXt")},
      {"TIFF with an entry of an unknown type", tiffWithUnknownType},
  };
  for (const Case& c : cases) {
    const Decoded d = decoded(c.bytes);
    EXPECT_TRUE(d.ok()) << c.name;
    EXPECT_EQ(d.width, 48) << c.name;
  }
}

// Some damage shows only in what the image libraries log, so its detection must not depend on the
// logging settings of the process.
TEST(DamagedPictureTest, DamageIsHeardWhenImageMessagesAreSwitchedOff) {
  const QImage image = noise(48, 40);
  const Bytes jpeg = qtEncoded(image, "jpeg", 90);
  const std::size_t insideScan = jpegScanData(jpeg) + 200;
  QImage withProfile = image.copy();
  withProfile.setColorSpace(QColorSpace::DisplayP3);
  const Bytes png = qtEncoded(withProfile, "png");
  // Filter rules apply to the whole process, so they surround just the two decodes; the pictures
  // are encoded before and the results checked after.
  QLoggingCategory::setFilterRules("qt.gui.imageio*=false\nqt.imageformats*=false");
  const Decoded jpegResult = decoded(appended(cut(jpeg, insideScan), {0xFF, 0xD9}));
  const Decoded pngResult = decoded(pngWithBadChecksum(png, "iCCP"));
  QLoggingCategory::setFilterRules("");
  EXPECT_EQ(jpegResult.result.status, DecodeStatus::unreadable);
  EXPECT_EQ(pngResult.result.status, DecodeStatus::unreadable);
  // The same JPEG without the cut must decode, so the refusal above is owed to the damage.
  EXPECT_TRUE(decoded(jpeg).ok());
}

// These are globals because Qt takes a plain function pointer as its message handler, which cannot
// carry captured state.
int messagesLogged = 0;
QtMessageHandler handlerBefore = nullptr;
void countAndPassOn(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  ++messagesLogged;
  // Passing the message on keeps it visible in the test's output. qInstallMessageHandler() returns
  // the default handler where none was installed, so there is one to call.
  handlerBefore(type, context, text);
}

TEST(DamagedPictureTest, ReadersNeverSeeAFileWhoseStructureIsDamaged) {
  // The fuzzer found this one: libpng allocated the 1.6 GB an eXIf chunk claims while Qt read
  // the header of a file whose walk had already failed.
  Bytes png = pngInserting(qtEncoded(noise(16, 16), "png"), {"eXIf", {'M', 'M', 0, 42}});
  // Overwrites the length of the inserted chunk, whose real data is 4 bytes. The checksum need not
  // be redone, as the claimed end already lies outside the file.
  setBE32(png, find(png, "eXIf") - 4, 0x60606060);
  Bytes jpeg = qtEncoded(noise(16, 16), "jpeg", 90);
  setBE16(jpeg, jpegSegment(jpeg, 0xDB) + 2, 0xFFFF);
  for (const Bytes& bytes : {png, jpeg}) {
    // The count starts afresh for each file, and the handler goes in after the pictures were
    // encoded, so messages from the encoders are not counted.
    messagesLogged = 0;
    handlerBefore = qInstallMessageHandler(countAndPassOn);
    const Decoded d = decoded(bytes);
    // Restored before the expectations, so that a later test does not run with the counting
    // handler in place.
    qInstallMessageHandler(handlerBefore);
    EXPECT_EQ(d.result.status, DecodeStatus::unreadable);
    EXPECT_EQ(messagesLogged, 0) << "Qt's reader read the damaged file";
  }
}

// A HEIC grid picture of 1 × 1 pixels whose grid data asks for a canvas of 25,944 × 18,790
// (the fuzzer found it: libheif took 3.3 GB to decode these 632 bytes).
const Bytes& heicGridOfHugeCanvas() {
  // Built on the first call and kept until the process ends, so the returned reference stays
  // valid.
  static const Bytes bytes = {
      0x00, 0x00, 0x00, 0x18, 0x66, 0x74, 0x79, 0x70, 0x68, 0x65, 0x69, 0x63, 0x00, 0x00, 0x00,
      0x00, 0x6D, 0x69, 0x66, 0x31, 0x68, 0x65, 0x69, 0x63, 0x00, 0x00, 0x01, 0xE4, 0x6D, 0x65,
      0x74, 0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0x68, 0x64, 0x6C, 0x72, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x70, 0x69, 0x63, 0x74, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E, 0x70, 0x69,
      0x74, 0x6D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x10, 0x69, 0x64, 0x61,
      0x74, 0x00, 0x00, 0x00, 0x00, 0x65, 0x58, 0x49, 0x66, 0x00, 0x00, 0x00, 0x4C, 0x69, 0x6C,
      0x6F, 0x63, 0x01, 0x00, 0x00, 0x00, 0x44, 0x40, 0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2E,
      0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x32,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46, 0x00, 0x00, 0x00, 0x4D, 0x69,
      0x69, 0x6E, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x15, 0x69, 0x6E,
      0x66, 0x65, 0x02, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x68, 0x76, 0x63, 0x31, 0x00,
      0x00, 0x00, 0x00, 0x15, 0x69, 0x6E, 0x66, 0x65, 0x02, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
      0x00, 0x67, 0x72, 0x69, 0x64, 0x00, 0x00, 0x00, 0x00, 0x15, 0x69, 0x6E, 0x66, 0x65, 0x02,
      0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x45, 0x78, 0x69, 0x66, 0x00, 0x00, 0x00, 0x00,
      0xD8, 0x69, 0x70, 0x72, 0x70, 0x00, 0x00, 0x00, 0xB6, 0x69, 0x70, 0x63, 0x6F, 0x00, 0x00,
      0x00, 0x76, 0x68, 0x76, 0x63, 0x43, 0x01, 0x03, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x1E, 0xF0, 0x00, 0xFC, 0xFD, 0xF8, 0xF8, 0x00, 0x00, 0x0F, 0x03, 0x20,
      0x00, 0x01, 0x00, 0x18, 0x40, 0x01, 0x0C, 0x01, 0xFF, 0xFF, 0x03, 0x70, 0x00, 0x00, 0x03,
      0x00, 0x90, 0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x00, 0x1E, 0xBA, 0x02, 0x40, 0x21, 0x00,
      0x01, 0x00, 0x2A, 0x42, 0x01, 0x01, 0x03, 0x70, 0x00, 0x00, 0x03, 0x00, 0x90, 0x00, 0x00,
      0x03, 0x00, 0x00, 0x03, 0x00, 0x1E, 0xA0, 0x20, 0x81, 0x05, 0x96, 0xEA, 0xAE, 0x9A, 0xE6,
      0xE0, 0x40, 0x40, 0xC0, 0x80, 0x00, 0x00, 0x03, 0x00, 0x80, 0x00, 0x00, 0x03, 0x00, 0x84,
      0x22, 0x00, 0x01, 0x00, 0x06, 0x44, 0x01, 0xC1, 0x73, 0xC1, 0x89, 0x00, 0x00, 0x00, 0x14,
      0x69, 0x73, 0x70, 0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00,
      0x40, 0x00, 0x00, 0x00, 0x14, 0x69, 0x73, 0x70, 0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x70, 0x69, 0x78, 0x69, 0x00,
      0x00, 0x00, 0x00, 0x03, 0x08, 0x08, 0x08, 0x00, 0x00, 0x00, 0x1A, 0x69, 0x70, 0x6D, 0x61,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x02, 0x81, 0x02, 0x00, 0x02,
      0x02, 0x03, 0x84, 0x00, 0x00, 0x00, 0x28, 0x69, 0x72, 0x65, 0x66, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x0E, 0x64, 0x69, 0x6D, 0x67, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00,
      0x00, 0x00, 0x0E, 0x63, 0x64, 0x73, 0x63, 0x00, 0x03, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00,
      0x00, 0x7C, 0x6D, 0x64, 0x61, 0x74, 0x00, 0x00, 0x00, 0x2A, 0x28, 0x01, 0xAF, 0x06, 0x32,
      0x13, 0x1D, 0xA0, 0x89, 0xBD, 0x3F, 0xA6, 0xFF, 0x65, 0x68, 0x69, 0x63, 0x16, 0x12, 0xAF,
      0x7A, 0x63, 0xC7, 0xC9, 0x69, 0xB5, 0xE6, 0x7B, 0xA0, 0x5F, 0x7A, 0xD6, 0x36, 0xEC, 0x03,
      0xC8, 0x1F, 0x74, 0x9E, 0x68, 0x3E, 0xCB, 0x00, 0x00, 0x00, 0x00, 0x49, 0x49, 0x2A, 0x00,
      0x08, 0x00, 0x00, 0x00, 0x03, 0x00, 0x1A, 0x01, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x32,
      0x00, 0x00, 0x00, 0x1B, 0x01, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x3A, 0x00, 0x00, 0x00,
      0x28, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x2C, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x01, 0x00,
      0x00, 0x00,
  };
  return bytes;
}

// The largest resident size of the process so far, in bytes.
std::int64_t peakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports this figure in kilobytes, hence the factor. It is a high-water mark: it does not
  // fall when memory is freed.
  return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

TEST(DamagedPictureTest, SizesFarPastTheDataAreRefusedBeforeTheirPixels) {
  // 24,000 × 24,000 is inside the ceiling; decoding it would take 576 MB to 2.3 GB, more than
  // the tests' peak so far, so a refusal after allocating would show in the peak.
  constexpr std::uint32_t kSide = 24000;
  const QImage image = noise(48, 40);
  // Codes for 1,920 pixels, later declared as a picture of 576 million.
  const Bytes gifCodesOfImage = gifCodes(noiseIndices(48 * 40), 8);
  Bytes bmp = qtEncoded(image.convertToFormat(QImage::Format_RGB32), "bmp");
  Bytes bmpRle = bmpRle8(48, 40, quadrantIndices(48, 40), {kTopLeft, kTopRight});
  for (Bytes* b : {&bmp, &bmpRle}) {
    // Bytes 18 and 22 are the width and the height in the BMP header; the pixel data behind them
    // is left alone.
    setLE32(*b, 18, kSide);
    setLE32(*b, 22, kSide);
  }
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"JPEG", jpegDeclaring(qtEncoded(image, "jpeg", 90), kSide, kSide)},
      {"PNG", pngDeclaring(qtEncoded(image, "png"), kSide, kSide)},
      {"TIFF",
       tiffSetting(tiffSetting(tiffFile({tiffWithProfile(image)}), 256, kSide), 257, kSide)},
      {"GIF", gifWithCodes(kSide, kSide, greyPalette(), gifCodesOfImage)},
      {"BMP", bmp},
      {"BMP run-length", bmpRle},
      {"HEIC", heicDeclaring(heicOf(image), kSide, kSide)},
      {"HEIC grid", heicGridOfHugeCanvas()},
  };
  for (const Case& c : cases) {
    const std::int64_t before = peakResidentBytes();
    const Decoded d = decoded(c.bytes);
    // Because the peak only rises, this is zero when a decode stays below what the process has
    // used before, and large when it allocates a whole picture at this size.
    const std::int64_t grown = peakResidentBytes() - before;
    EXPECT_EQ(d.result.status, DecodeStatus::unreadable) << c.name;
    EXPECT_EQ(d.memoryRequests, 0) << c.name;
    // The allowance of 64 MB leaves room for the readers' own working memory, yet is a ninth of
    // the smallest full decode.
    EXPECT_LT(grown, 64 << 20) << c.name << ": the peak grew by " << (grown >> 20) << " MB";
  }
}

// Guards against refusing too much: files that were not made by the fixtures must pass the same
// checks and report their own sizes.
TEST(DamagedPictureTest, RealPhotosStillOpenWithTheirExactSizes) {
  LUMATEL_REQUIRE_SHARED_DATA(photos, "photos");
  struct Case {
    const char* file;
    int width, height;
  };
  const Case cases[] = {
      {"grace_hopper.jpg", 512, 600},
      {"picosdeeuropa_by_Aitzol_Berasategi.jpg", 3264, 2448},
  };
  for (const Case& c : cases) {
    // The folder comes from the macro above. The bytes are copied into the fixtures' own type,
    // which decoded() takes.
    const std::vector<unsigned char> bytes = testing::readFile(photos / c.file);
    const Decoded d = decoded(Bytes(bytes.begin(), bytes.end()));
    ASSERT_TRUE(d.ok()) << c.file;
    EXPECT_EQ(d.width, c.width) << c.file;
    EXPECT_EQ(d.height, c.height) << c.file;
  }
}

// Tests the classification by itself, with message texts in place of pictures, so a wrong verdict
// points at the wording and not at a reader.
TEST(ReaderMessagesTest, MessagesThatMeanLostDataAreToldFromNotes) {
  struct Case {
    MessageOrigin origin;
    const char* text;
    bool lost;
  };
  // Many rows come in near pairs with opposite verdicts. A checksum error in iCCP or tRNS costs
  // colours or transparency, while one in tEXt costs a remark; a premature end loses pixels, while
  // extraneous bytes before a marker do not. The origin does not settle it either, as a TIFF error
  // can be a mere note.
  const Case cases[] = {
      {MessageOrigin::qtLog, "Corrupt JPEG data: premature end of data segment", true},
      {MessageOrigin::qtLog, "Corrupt JPEG data: bad Huffman code", true},
      {MessageOrigin::qtLog, "Corrupt JPEG data: found marker 0xd9 instead of RST3", true},
      {MessageOrigin::qtLog, "Premature end of JPEG file", true},
      {MessageOrigin::qtLog, "Inconsistent progression sequence for component 0 coefficient 1",
       true},
      {MessageOrigin::qtLog, "Corrupt JPEG data: 4 extraneous bytes before marker 0xd9", false},
      {MessageOrigin::qtLog, "Warning: unknown JFIF revision number 2.01", false},
      {MessageOrigin::qtLog, "libpng warning: iCCP: CRC error", true},
      {MessageOrigin::qtLog, "libpng warning: tRNS: CRC error", true},
      {MessageOrigin::qtLog, "libpng warning: tEXt: CRC error", false},
      {MessageOrigin::qtLog, "libpng warning: zzTp: CRC error", false},
      {MessageOrigin::qtLog, "libpng warning: IDAT: Too much image data", false},
      {MessageOrigin::qtLog, "libpng warning: iCCP: known incorrect sRGB profile", false},
      {MessageOrigin::tiffWarning, "IO error during reading of \"ICC Profile\"; tag ignored", true},
      {MessageOrigin::tiffWarning, "Corrupt JPEG data: premature end of data segment", true},
      {MessageOrigin::tiffWarning, "Premature EOF at line 12 of strip 0 (x 0)", true},
      {MessageOrigin::tiffWarning, "Unknown field with tag 50001 (0xc351) encountered", false},
      {MessageOrigin::tiffWarning, "Invalid TIFF directory; tags are not sorted in ascending order",
       false},
      {MessageOrigin::tiffError, "Strip 0 not terminated with EOI code", true},
      {MessageOrigin::tiffError, "Using code not yet in table", true},
      {MessageOrigin::tiffError,
       "Defined set_field_type of custom tag 50001 (Tag 50001) is TIFF_SETGET_UNDEFINED and "
       "thus tag is not read from file",
       false},
  };
  for (const Case& c : cases) {
    // The text is printed on failure because it is what tells the rows apart.
    EXPECT_EQ(meansLostData(c.origin, c.text), c.lost) << c.text;
  }
}

}  // namespace
}  // namespace lumatel::imageio
