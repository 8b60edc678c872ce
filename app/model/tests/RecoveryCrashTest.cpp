// A process killed while it writes recovery copies leaves a copy that opens: the test binary
// starts itself as the writer and kills it at moments spread over its writes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <thread>

#include "app/model/LumatelModel.h"
#include "app/model/Recovery.h"
#include "app/model/tests/RecoveryTestSupport.h"
#include "engine/core/SeededRandom.h"
#include "engine/io/LumatelFile.h"

namespace lumatel {
namespace {

constexpr const char* kFolderVariable = "LUMATEL_TEST_RECOVERY_WRITER_FOLDER";
constexpr const char* kIdVariable = "LUMATEL_TEST_RECOVERY_WRITER_ID";
constexpr const char* kWriterTest = "RecoveryCrashTest.WriterChild";

// One of the two pictures the writer copies in turn: noise that does not compress, so that a
// write lasts long enough to be cut.
std::shared_ptr<LumatelDocument> pictureNumber(int which) {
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
std::uint64_t pixelsOf(const LumatelDocument& document) {
  return document.layers().at(0).pixels->fingerprint();
}

// Run only as the writer (the flag in its environment): copies the two pictures under one
// identifier in turn, synchronously, and says so on stdout after each, until it is killed.
TEST(RecoveryCrashTest, WriterChild) {
  const char* folder = std::getenv(kFolderVariable);
  const char* id = std::getenv(kIdVariable);
  if (folder == nullptr || id == nullptr) GTEST_SKIP() << "runs only as the killed writer";
  AppFolders::setBaseOverride(std::filesystem::path(folder));
  const Uuid sessionID = *Uuid::parse(id);
  DocSession first(pictureNumber(0), "First", std::nullopt, sessionID);
  DocSession second(pictureNumber(1), "Second", std::nullopt, sessionID);
  for (int round = 0;; ++round) {
    Recovery::write(round % 2 == 0 ? first : second, true);
    std::printf("written\n");
    std::fflush(stdout);
  }
}

TEST(RecoveryCrashTest, AKilledWriterLeavesACopyThatOpensAndIsNeverLost) {
  if (std::getenv(kFolderVariable) != nullptr) GTEST_SKIP() << "the writer does not start writers";
  RecoveryFolder folder;
  const Uuid id = Uuid::random();
  const std::uint64_t fingerprints[2] = {pixelsOf(*pictureNumber(0)), pixelsOf(*pictureNumber(1))};
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("GTEST_TOTAL_SHARDS");
  environment.remove("GTEST_SHARD_INDEX");
  environment.insert(kFolderVariable, folder.base.path());
  environment.insert(kIdVariable, QString::fromStdString(id.string()));

  // The time of one write, from the first writer, spreads the kills over two writes.
  qint64 writeMilliseconds = 0;
  constexpr int kKills = 20;
  for (int kill = 0; kill < kKills; ++kill) {
    QProcess writer;
    writer.setProcessEnvironment(environment);
    writer.setProcessChannelMode(QProcess::SeparateChannels);
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=%1").arg(kWriterTest)});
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
    std::this_thread::sleep_for(
        std::chrono::microseconds(writeMilliseconds * 2000 * kill / kKills));
    writer.kill();  // SIGKILL
    ASSERT_TRUE(writer.waitForFinished(10'000));
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit);

    const std::string copy = textOf(Recovery::fileURL(id));
    ASSERT_FALSE(copy.empty()) << "kill " << kill << ": the copy was lost";
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(copy.data()), copy.size());
    const std::uint64_t found = pixelsOf(*LumatelFile::decode(bytes));
    EXPECT_TRUE(found == fingerprints[0] || found == fingerprints[1]) << "kill " << kill;
    EXPECT_NO_THROW(Recovery::Info::decode(textOf(Recovery::infoURL(id)))) << "kill " << kill;
    const std::vector<Recovery::Item> items = Recovery::pending();
    ASSERT_EQ(items.size(), 1u) << "kill " << kill;
    EXPECT_EQ(items[0].id, id);
    EXPECT_TRUE(items[0].info.name == "First" || items[0].info.name == "Second");
  }

  // The next launch offers the copy and opens it.
  const std::string copy = textOf(Recovery::fileURL(id));
  const std::uint64_t last =
      LumatelFile::decode(
          std::span(reinterpret_cast<const std::uint8_t*>(copy.data()), copy.size()))
          ->fingerprint();
  LumatelModel model(false);
  model.startAutosave();
  ASSERT_TRUE(model.sheet().has_value());
  EXPECT_EQ(model.sheet()->kind, Sheet::Kind::recovery);
  const std::vector<Recovery::Item> items = Recovery::pending();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Recovery::restore(items[0])->doc()->fingerprint(), last);
  // What killed writes left behind went at the start.
  for (const std::string& name : folder.names()) {
    EXPECT_TRUE(name == id.string() + ".lumatel" || name == id.string() + ".json" ||
                name == id.string() + ".lock")
        << name;
  }
}

}  // namespace
}  // namespace lumatel
