#include <gtest/gtest.h>

#include "app/window/MainWindow.h"

namespace lumatel {
namespace {

TEST(MainWindowTest, OpensAtTheDefaultSizeWithTheProductTitle) {
  MainWindow window;
  EXPECT_EQ(window.windowTitle().toStdString(), "Lumatel");
  EXPECT_EQ(window.size(), QSize(1500, 940));
}

TEST(MainWindowTest, CannotBeMadeSmallerThanTheMinimumContentSize) {
  MainWindow window;
  window.show();
  window.resize(400, 300);
  EXPECT_EQ(window.minimumSize(), QSize(1000, 640));
  EXPECT_GE(window.width(), 1000);
  EXPECT_GE(window.height(), 640);
}

}  // namespace
}  // namespace lumatel
