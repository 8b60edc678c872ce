// The magic wand group: the wand's tolerance rule on four grey bands, contiguous and not, and
// the bounds of the selection made from its mask. The one group with a sabotage variant.
#include <algorithm>
#include <string>

#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestGroups.h"
#include "app/selftest/SelfTestSwitches.h"
#include "engine/tools/SelectionTools.h"

namespace lumatel::LumatelSelfTest {
namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 20;

// Opaque grey bands of 25 columns: 100, 110, 140 and 100 again.
RGBABuffer bands() {
  RGBABuffer picture(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = picture.row(y);
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t v = x < 25 ? 100 : x < 50 ? 110 : x < 75 ? 140 : 100;
      row[x * 4 + 0] = v;
      row[x * 4 + 1] = v;
      row[x * 4 + 2] = v;
      row[x * 4 + 3] = 255;
    }
  }
  return picture;
}

}  // namespace

void magicWand(STest& t) {
  const RGBABuffer picture = bands();
  // Under sabotage the first check expects a count the wand never gives.
  const long firstExpected = sabotage() ? 520 : 500;

  const auto count = [&](int tolerance, bool contiguous) -> long {
    const auto mask = SelectionTools::magicWand(picture, 10, 10, tolerance, contiguous, false);
    if (!mask) return 0;
    return std::count_if(mask->begin(), mask->end(), [](std::uint8_t v) { return v >= 128; });
  };
  const auto px = [](long n) { return " (" + std::to_string(n) + " px)"; };

  const long exact = count(0, true);
  t.check(exact == firstExpected, "Tolerance 0, contiguous: only the clicked band" + px(exact));
  const long ten = count(10, true);
  t.check(ten == 1000, "Tolerance 10: also the 110 band next to it" + px(ten));
  const long short39 = count(39, true);
  t.check(short39 == 1000, "Tolerance 39: the 140 band is still too different" + px(short39));
  const long reach40 = count(40, true);
  t.check(reach40 == 2000,
          "Tolerance 40: reaches the 140 band and the matching band beyond it" + px(reach40));
  const long anywhere = count(0, false);
  t.check(anywhere == 1000,
          "Tolerance 0, not contiguous: every pixel of that exact color, anywhere" + px(anywhere));

  SelectionPtr selection;
  if (const auto mask = SelectionTools::magicWand(picture, 10, 10, 0, true, false)) {
    selection = SelectionTools::selection(*mask, kWidth, kHeight, SelectionOp::replace, nullptr);
  }
  const IRect expected{0, 0, 25, 20};
  t.check(selection && selection->bounds() == expected,
          "The selection and its outline match the band (" +
              (selection ? selection->bounds().description() : std::string("nil")) + ")");
}

}  // namespace lumatel::LumatelSelfTest
