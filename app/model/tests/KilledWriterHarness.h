// Writes cut by a kill: the test binary starts itself as a child that runs one test, which
// writes a file again and again and prints "written" after each write, and kills it with SIGKILL
// at moments spread over two of its writes; after every kill the caller looks at what is left.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/SeededRandom.h"
#include "engine/document/LumatelDocument.h"

namespace lumatel {

// One of the two pictures a writer writes in turn: noise that does not compress, so that a
// write lasts long enough to be cut.
inline std::shared_ptr<LumatelDocument> noisePicture(int which) {
  RGBABuffer image(1024, 768);
  SeededRandom random(static_cast<std::uint64_t>(which + 1));
  std::uint8_t* pixel = image.data();
  for (std::int64_t i = 0; i < image.width() * image.height(); ++i, pixel += 4) {
    const auto value = static_cast<std::uint8_t>(random.next() >> 56);
    pixel[0] = pixel[1] = pixel[2] = value;
    pixel[3] = 255;
  }
  return std::make_shared<LumatelDocument>(image, 72, which == 0 ? "First" : "Second");
}

// The pixels only: each process gives the pictures' layers identifiers of its own.
inline std::uint64_t pixelsOf(const LumatelDocument& document) {
  return document.layers().at(0).pixels->fingerprint();
}

// What the child says after each write.
inline void sayWritten() {
  std::printf("written\n");
  std::fflush(stdout);
}

// Starts `kills` children one after the other, each running `childTest` with the environment
// (the test shards taken out), and kills each once it has written at least once, at a moment a
// little later each time; the first child's time of one write spreads the moments over two
// writes. `check(kill)` runs after every kill; a fatal failure in it ends the run.
inline void killWriters(const char* childTest, QProcessEnvironment environment, int kills,
                        const std::function<void(int)>& check) {
  environment.remove("GTEST_TOTAL_SHARDS");
  environment.remove("GTEST_SHARD_INDEX");
  qint64 writeMilliseconds = 0;
  for (int kill = 0; kill < kills; ++kill) {
    QProcess writer;
    writer.setProcessEnvironment(environment);
    writer.setProcessChannelMode(QProcess::SeparateChannels);
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=%1").arg(childTest)});
    ASSERT_TRUE(writer.waitForStarted(10'000));
    ASSERT_TRUE(writer.waitForReadyRead(60'000)) << "the writer wrote nothing";
    if (kill == 0) {
      QElapsedTimer timer;
      timer.start();
      QByteArray said = writer.readAll();
      while (said.count("written\n") < 3) {
        ASSERT_TRUE(writer.waitForReadyRead(60'000));
        said += writer.readAll();
      }
      writeMilliseconds = std::max<qint64>(1, timer.elapsed() / 2);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(writeMilliseconds * 2000 * kill / kills));
    writer.kill();  // SIGKILL
    ASSERT_TRUE(writer.waitForFinished(10'000));
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << "the writer ended by itself";
    check(kill);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace lumatel
