/*
 * Checks that a file write shows up whole or not at all. Each test works in a temporary folder of
 * its own and then looks at the target's bytes, and where it matters at the folder's listing, in
 * which a forgotten temporary would appear as an extra name. Failures are provoked by a throwing
 * producer, an abandoned file, targets that cannot be written and a child process killed while it
 * writes.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/AtomicFile.h"

namespace lumatel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened reads as empty, so a missing target fails the comparison instead of
// throwing here.
Bytes contentOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void put(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order; sorting makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}

struct Folder {
  QTemporaryDir dir;
  // Initialised from `dir`, so it must stay declared after it. The folder is deleted when `dir` is
  // destroyed.
  std::filesystem::path path{dir.path().toStdString()};
};

TEST(AtomicFileTest, PiecesArriveInOrderAndReplaceTheOldFileLeavingNothingElse) {
  Folder folder;
  const auto target = folder.path / "picture.lumatel";
  put(target, "old content that is longer than the new one");
  writeAtomically(target, [](const PieceWriter& piece) {
    // The empty piece in the middle must neither end the file nor disturb the pieces around it.
    const Bytes first{'n', 'e'}, empty{}, last{'w'};
    piece(first);
    piece(empty);
    piece(last);
  });
  EXPECT_EQ(contentOf(target), (Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(namesIn(folder.path), (std::vector<std::string>{"picture.lumatel"}));
}

TEST(AtomicFileTest, AFailureBeforeTheCommitLeavesTheOldFileAndNoTemporary) {
  Folder folder;
  const auto target = folder.path / "a.json";
  put(target, "old");
  EXPECT_THROW(writeAtomically(target,
                               [](const PieceWriter& piece) {
                                 // The failure comes after 100000 bytes were handed over, not
                                 // before the first one.
                                 const Bytes some(100000, 7);
                                 piece(some);
                                 throw std::runtime_error("the encoder stopped");
                               }),
               std::runtime_error);
  {
    // The other way to fail: the file is written but goes out of scope without a commit. The block
    // ends its life before the checks below.
    AtomicFile unfinished(target);
    const Bytes some{1, 2, 3};
    unfinished.write(some);
  }
  EXPECT_EQ(contentOf(target), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(namesIn(folder.path), (std::vector<std::string>{"a.json"}));
}

TEST(AtomicFileTest, ATargetThatTakesNoFileIsAWriteErrorNamingTheFileAndFolder) {
  Folder folder;
  // A directory bearing the target's name, which a file cannot replace.
  std::filesystem::create_directories(folder.path / "pictures" / "taken.lumatel");
  struct Case {
    const char* name;
    std::filesystem::path target;
    const char* file;
    const char* inFolder;
  } cases[] = {
      {"missing folder", folder.path / "missing" / "x.json", "“x.json”", "“missing”"},
      {"a folder in the way", folder.path / "pictures" / "taken.lumatel", "“taken.lumatel”",
       "“pictures”"},
  };
  const Bytes bytes{1};
  for (const Case& c : cases) {
    try {
      writeAtomically(c.target, bytes);
      // Reached only when nothing was thrown; it records the failure without leaving the loop, so
      // the other case still runs.
      ADD_FAILURE() << c.name << ": the write succeeded";
    } catch (const FileWriteError& error) {
      const std::string text = error.what();
      EXPECT_NE(text.find(c.file), std::string::npos) << c.name << ": " << text;
      EXPECT_NE(text.find(c.inFolder), std::string::npos) << c.name << ": " << text;
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder.path / "pictures" / "taken.lumatel"));
}

TEST(AtomicFileTest, AFileIsFinishedOnce) {
  Folder folder;
  AtomicFile file(folder.path / "once");
  // Committing without any write is allowed; afterwards both a write and a second commit must
  // throw.
  file.commit();
  const Bytes more{1};
  EXPECT_THROW(file.write(more), FileWriteError);
  EXPECT_THROW(file.commit(), FileWriteError);
}

// A child writes two contents in turn, as fast as it can, and is killed at moments spread over
// its writes; the target is always one whole content or the other, never a mix or a part.
TEST(AtomicFileTest, AKilledWriterLeavesTheOldFileOrTheNewOne) {
  Folder folder;
  const auto target = folder.path / "copy.lumatel";
  // 4 MiB in pieces of 64 KiB makes 64 pieces per file, which leaves many points inside a write
  // where the kill can land.
  constexpr std::size_t kSize = 4 << 20;
  constexpr std::size_t kPiece = 64 << 10;
  const Bytes pieceA(kPiece, 'A'), pieceB(kPiece, 'B');
  for (int kill = 0; kill < 12; ++kill) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      for (int round = 0;; ++round) {
        // Even rounds write only A and odd rounds only B, so a mix of two successive writes is
        // visible in the bytes.
        const Bytes& piece = round % 2 == 0 ? pieceA : pieceB;
        writeAtomically(target, [&](const PieceWriter& write) {
          for (std::size_t done = 0; done < kSize; done += kPiece) write(piece);
        });
        const char written = 1;
        // _exit leaves the forked child without running the exit handlers it inherited from the
        // test process.
        if (::write(pipeEnds[1], &written, 1) != 1) _exit(2);
      }
    }
    // With the parent's own write end closed, a child that dies early makes the read below return
    // 0 instead of waiting forever.
    close(pipeEnds[1]);
    char first = 0;
    // Waits until the child has completed one file, so a whole target is in place before the kill.
    ASSERT_EQ(read(pipeEnds[0], &first, 1), 1) << "the child wrote no file";
    // The delays run from 500 microseconds for the first kill to 500 + 2300 * 11 = 25800 for the
    // last.
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 2300 * kill));
    ::kill(child, SIGKILL);
    int status = 0;
    // Collects the child, so it has ended before the target is read.
    waitpid(child, &status, 0);
    close(pipeEnds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";

    const Bytes content = contentOf(target);
    ASSERT_EQ(content.size(), kSize) << "kill " << kill;
    ASSERT_TRUE(content.front() == 'A' || content.front() == 'B') << "kill " << kill;
    // Full size and every byte equal to the first together prove that the content comes from a
    // single write.
    ASSERT_EQ(std::count(content.begin(), content.end(), content.front()),
              static_cast<std::ptrdiff_t>(kSize))
        << "kill " << kill << ": the file mixes two writes";
  }
}

}  // namespace
}  // namespace lumatel
