// Both pasteboards keep the types of one item together, replace a type's data, and empty on
// clear; the system one does so through the offscreen platform's clipboard.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/pasteboard/MemoryPasteboard.h"
#include "platform/pasteboard/SystemPasteboard.h"

namespace lumatel {
namespace {

using Bytes = Pasteboard::Bytes;

class PasteboardTest : public testing::TestWithParam<std::string> {
 protected:
  std::unique_ptr<Pasteboard> make() const {
    if (GetParam() == "system") return std::make_unique<SystemPasteboard>();
    return std::make_unique<MemoryPasteboard>();
  }
};

TEST_P(PasteboardTest, KeepsTypesTogetherReplacesAndClears) {
  const auto board = make();
  board->clear();
  EXPECT_FALSE(board->data(PasteboardType::png));

  const Bytes png{0x89, 'P', 'N', 'G', 0, 255};
  board->setData(PasteboardType::png, png);
  board->setText(PasteboardType::origin, "qaro-origin:12,-4 \u00D7");
  EXPECT_EQ(board->data(PasteboardType::png), png);
  EXPECT_EQ(board->text(PasteboardType::origin), "qaro-origin:12,-4 \u00D7");
  EXPECT_FALSE(board->data(PasteboardType::tiff));

  board->setText(PasteboardType::origin, "qaro-origin:1,2");
  EXPECT_EQ(board->text(PasteboardType::origin), "qaro-origin:1,2");
  EXPECT_EQ(board->data(PasteboardType::png), png);

  // A second pasteboard object reads what the first wrote to the same clipboard.
  if (GetParam() == "system") {
    EXPECT_EQ(SystemPasteboard().data(PasteboardType::png), png);
  }

  board->clear();
  EXPECT_FALSE(board->data(PasteboardType::png));
  EXPECT_FALSE(board->data(PasteboardType::origin));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PasteboardTest, testing::Values("memory", "system"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace lumatel
