// The self-test's check groups in their fixed order, each with the title of its section line.
// The runner prints a group's section line and then calls its checks with the run's collector.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string_view>

#include "app/selftest/STest.h"

namespace lumatel::LumatelSelfTest {

struct Group {
  std::string_view title;
  // Empty for a group this build does not have yet; the runner skips it.
  std::function<void(STest&)> checks;
};

// The 19 groups, in the order the run calls them.
const std::array<Group, 19>& groups();

// The groups' checks (each in its own file).
void adjustments(STest& t);
void compositing(STest& t);
void magicWand(STest& t);
void brushes(STest& t);
void retouch(STest& t);
void smartFill(STest& t);
void filters(STest& t);
void transforms(STest& t);
void textShapes(STest& t);
void layerOps(STest& t);
void undoRedo(STest& t);
void nativeFile(STest& t);
void psd(STest& t);
void exports(STest& t);
// The vision group on the photos of the run's photo folder, or of another one.
void vision(STest& t);
void vision(STest& t, const std::filesystem::path& folder);
void recovery(STest& t);
void themesZoomHelp(STest& t);
void canvas(STest& t);
void performance(STest& t);

}  // namespace lumatel::LumatelSelfTest
