// The native file group: the sample document saved with its preview, reopened and compared
// layer by layer and pixel by pixel, its preview read from the bytes alone, a damaged copy
// refused and the bytes recognised by the general open path.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestGroups.h"
#include "engine/io/LumatelFile.h"
#include "engine/io/LumatelImport.h"

namespace lumatel::LumatelSelfTest {
namespace {

std::shared_ptr<LumatelDocument> decodedOrNone(std::span<const std::uint8_t> data) {
  try {
    return LumatelFile::decode(data);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The manifest made unreadable (byte 30 lies inside it, after the 12-byte head) and the tile
// data cut short.
std::vector<std::uint8_t> damaged(std::vector<std::uint8_t> data) {
  if (data.size() > 30) data[30] = static_cast<std::uint8_t>(~data[30]);
  data.resize(data.size() > 500 ? data.size() - 500 : 0);
  return data;
}

}  // namespace

void nativeFile(STest& t) {
  const std::shared_ptr<LumatelDocument> sample = sampleDoc();
  const std::vector<std::uint8_t> data = LumatelFile::encode(LumatelFile::snapshot(*sample, true));
  const std::shared_ptr<LumatelDocument> reopened = decodedOrNone(data);

  t.check(reopened != nullptr,
          "The document reopens (" + std::to_string(data.size() / 1024) + " KB)");
  if (!reopened) return;

  t.check(reopened->fingerprint() == sample->fingerprint(),
          "Every layer, mask, setting and pixel is identical after reopening");
  t.check(maxDiff(reopened->flattened(), sample->flattened()) == 0,
          "The finished picture is identical, pixel for pixel");
  t.check(structure(reopened->layers()) == structure(sample->layers()) &&
              reopened->activeID() == sample->activeID(),
          "Layer tree, groups and the current layer are kept");
  t.check(LumatelFile::thumbnail(data).has_value(),
          "A preview picture is stored for Recover and file previews");
  t.check(decodedOrNone(damaged(data)) == nullptr,
          "A damaged file gives an error message instead of crashing");

  bool recognised = false;
  try {
    const std::shared_ptr<LumatelDocument> opened = LumatelImport::document(data);
    recognised = opened && opened->fingerprint() == sample->fingerprint();
  } catch (const std::exception&) {
    recognised = false;
  }
  t.check(recognised, "File ▸ Open recognises the document");
}

}  // namespace lumatel::LumatelSelfTest
