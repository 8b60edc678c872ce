/*
 * Exercises the filter registry as a caller sees it: look a filter up by its exact name, inspect
 * or set inputs, give it an image and ask for the output. Unknown names yield an empty optional,
 * while wrong keys, wrong value kinds and unsupported image formats throw FxFilterError. The last
 * test walks through all registered names, so a newly registered filter is covered without being
 * listed here.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/imagefx/FxFilter.h"
#include "platform/imagefx/tests/FxTestPictures.h"

namespace lumatel {
namespace {

using testing::busyPicture;
using testing::makePixels;

TEST(FilterRegistryTest, FiltersByPublishedNameWithTheirInputs) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"CIGaussianBlur", {"inputRadius"}},
      {"CIBoxBlur", {"inputRadius"}},
      {"CIDiscBlur", {"inputRadius"}},
      {"CIMotionBlur", {"inputRadius", "inputAngle"}},
      {"CIZoomBlur", {"inputCenter", "inputAmount"}},
      {"CIMedianFilter", {}},
      {"CINoiseReduction", {"inputNoiseLevel", "inputSharpness"}},
      {"CIUnsharpMask", {"inputRadius", "inputIntensity"}},
      {"CISharpenLuminance", {"inputSharpness", "inputRadius"}},
      {"CITwirlDistortion", {"inputCenter", "inputRadius", "inputAngle"}},
      {"CIBumpDistortion", {"inputCenter", "inputRadius", "inputScale"}},
      {"CIVortexDistortion", {"inputCenter", "inputRadius", "inputAngle"}},
      {"CICircleSplashDistortion", {"inputCenter", "inputRadius"}},
      {"CIPixellate", {"inputCenter", "inputScale"}},
      {"CIHexagonalPixellate", {"inputCenter", "inputScale"}},
      {"CICrystallize", {"inputRadius", "inputCenter"}},
      {"CIPointillize", {"inputRadius", "inputCenter"}},
      {"CIEdges", {"inputIntensity"}},
      {"CIEdgeWork", {"inputRadius"}},
      {"CIComicEffect", {}},
      {"CIBloom", {"inputRadius", "inputIntensity"}},
      {"CIVignette", {"inputIntensity", "inputRadius"}},
      {"CIMorphologyMaximum", {"inputRadius"}},
      {"CIMorphologyMinimum", {"inputRadius"}},
      {"CIColorMatrix",
       {"inputRVector", "inputGVector", "inputBVector", "inputAVector", "inputBiasVector"}},
  };
  for (const Case& c : cases) {
    const std::optional<FxFilter> filter = FxFilter::named(c.name);
    // Stops the test before an empty optional would be dereferenced below.
    ASSERT_TRUE(filter) << c.name;
    EXPECT_EQ(filter->name(), c.name);
    // Vectors compare in order, so the order of the keys is part of the contract: CICrystallize
    // lists its radius before its centre, CIPixellate its centre first.
    EXPECT_EQ(filter->inputKeys(), c.keys) << c.name;
  }
  const std::vector<std::string> names = FxFilter::registeredNames();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // A lookup must match in full: different case, an extra letter and an empty name all find
  // nothing.
  EXPECT_FALSE(FxFilter::named("cigaussianblur"));
  EXPECT_FALSE(FxFilter::named("CIGaussianBlurs"));
  EXPECT_FALSE(FxFilter::named(""));
}

TEST(FilterRegistryTest, InputsHaveDefaultsAndRefuseWrongKeysAndKinds) {
  FxFilter zoom = *FxFilter::named("CIZoomBlur");
  EXPECT_EQ(std::get<double>(zoom.value("inputAmount")), 20.0);
  EXPECT_EQ(std::get<PointF>(zoom.value("inputCenter")), (PointF{150, 150}));
  zoom.setValue("inputCenter", PointF{3, 4});
  EXPECT_EQ(std::get<PointF>(zoom.value("inputCenter")), (PointF{3, 4}));
  // inputRadius is a key of other filters, but it is refused here because CIZoomBlur does not
  // declare it.
  EXPECT_THROW(zoom.setValue("inputRadius", 3.0), FxFilterError);
  EXPECT_THROW(zoom.setValue("inputAmount", PointF{1, 2}), FxFilterError);
  EXPECT_THROW(zoom.setValue("inputCenter", 5.0), FxFilterError);
  EXPECT_THROW(zoom.value("inputScale"), FxFilterError);
}

TEST(FilterRegistryTest, OutputNeedsAnImageOfAFormatTheFilterTakes) {
  FxFilter blur = *FxFilter::named("CIGaussianBlur");
  // With no input image the output is empty and nothing is thrown.
  EXPECT_FALSE(blur.outputImage());
  const auto mask = makePixels(FxFormat::gray8, 8, 8, [](int x, int, int) { return x * 30; });
  blur.setInputImage(mask.image());
  ASSERT_TRUE(blur.outputImage());
  EXPECT_EQ(blur.outputImage()->format(), FxFormat::gray8);
  FxFilter disc = *FxFilter::named("CIDiscBlur");
  disc.setInputImage(mask.image());
  // The mask that the Gaussian blur accepts is refused by the disc blur, and the error comes from
  // asking for the output, not from setting the input.
  EXPECT_THROW(disc.outputImage(), FxFilterError);
}

TEST(FilterRegistryTest, EveryFilterKeepsTheExtentAndLeavesItsInputAlone) {
  const auto picture = busyPicture(40, 30);
  for (const std::string& name : FxFilter::registeredNames()) {
    FxFilter filter = *FxFilter::named(name);
    // The crop starts away from the origin, so a filter that lost the image's placement would fail
    // the extent check. Inputs stay at their defaults.
    const FxImage input = picture.image().cropped({5, 3, 30, 20});
    filter.setInputImage(input);
    const FxImage output = *filter.outputImage();
    EXPECT_EQ(output.extent(), (FxRect{5, 3, 30, 20})) << name;
    EXPECT_EQ(testing::rendered(picture.image()), picture) << name;
  }
}

}  // namespace
}  // namespace lumatel
