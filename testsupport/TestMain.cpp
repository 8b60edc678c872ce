// The one main of every test binary: tests that draw text, use Qt's image codecs or make
// widgets need an application object, so every binary runs with one on the offscreen platform.
// Each run also gets configuration and data folders of its own, so no test reads or writes the
// user's settings or autosaved work, and shards running side by side never meet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir home;
  if (home.isValid()) {
    setenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit().constData(), 1);
  }
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
