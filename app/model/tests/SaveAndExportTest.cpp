// Saving the current picture as a native document and exporting it as a layered PSD or a flat
// picture, through scripted panels into temporary folders: what is asked, what is written, what
// the session becomes, and what a failure leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "app/model/RecentDocuments.h"
#include "app/model/tests/LivePictureFixture.h"
#include "app/model/tests/SaveTestSupport.h"
#include "engine/core/SeededRandom.h"
#include "engine/io/PhotoExport.h"

namespace lumatel {
namespace {

namespace fs = std::filesystem;

// Calls the model's save, write and export methods and compares what they leave: panel requests,
// bytes on disk, status, alert, and the session's dirty state, file and name. A test queues its
// panel answers before the call, because an empty script counts as a cancel. A native save must
// clear the dirty state and tie the session to the file, while an export must change neither. The
// failure tests record the old state first, so that they can show nothing moved.
const std::string kSaveMessage =
    "Saves every layer, mask and setting (Lumatel document). Use Export for JPEG, PNG, TIFF, "
    "HEIC or PSD.";
// Compared whole with the text the panel is asked to show, so a reworded message has to be changed
// here as well.
const std::string kPSDMessage =
    "Layered Photoshop PSD: layers, masks, groups, blend modes and opacity are kept.";

// The session is called "Beach" and its file "beach.lumatel", so the lower-case name expected
// afterwards shows that a save takes the name from the file even when no panel was asked.
TEST(SaveTest, ANativeSessionSavesToItsFileWithoutAPanel) {
  SaveFixture f;
  const DocSessionPtr beach = f.openChanged("Beach");
  const fs::path file = f.folder / "beach.lumatel";
  // These bytes are no native document, so the fingerprint check below can hold only if the save
  // really replaced them.
  writeText(file, "an older version");
  beach->fileURL = file;
  // The recovery copy has to exist before the save. Without it, the checks that the copy and its
  // info file are gone would pass with nothing removed.
  Recovery::write(*beach, true);
  ASSERT_TRUE(fs::exists(Recovery::fileURL(beach->id())));
  const std::int64_t tick = f.model.tick();

  f.model.save();

  // No answer is queued, but a panel would still have recorded its request here before answering
  // as cancelled.
  EXPECT_TRUE(f.panels->saveRequests.empty());
  EXPECT_EQ(f.model.status(), "Saved beach.lumatel");
  EXPECT_FALSE(beach->isDirty());
  EXPECT_EQ(beach->savedChange, beach->doc()->changeCount());
  EXPECT_EQ(beach->fileURL, file);
  EXPECT_EQ(beach->name(), "beach");
  EXPECT_GT(f.model.tick(), tick);
  EXPECT_EQ(reopened(file)->fingerprint(), beach->doc()->fingerprint());
  EXPECT_FALSE(fs::exists(Recovery::fileURL(beach->id()))) << "the recovery copy stays";
  EXPECT_FALSE(fs::exists(Recovery::infoURL(beach->id())));
  // Stops the test on an empty list, where front() would be undefined.
  ASSERT_FALSE(RecentDocuments::list().empty());
  EXPECT_EQ(RecentDocuments::list().front(), file);
  EXPECT_EQ(f.model.alert(), std::nullopt);
}

TEST(SaveTest, APictureWithoutAFileAsksWhereAndThenKeepsTheFileAndItsName) {
  SaveFixture f;
  const DocSessionPtr beach = f.openChanged("beach");  // as opened from beach.jpg

  // An explicit cancel. The picture has no file yet, so the model must ask, and it must then leave
  // dirty state, file and status alone.
  f.panels->saveAnswers.push_back(std::nullopt);
  f.model.save();
  ASSERT_EQ(f.panels->saveRequests.size(), 1u);
  // Refers into the vector of requests, so it may be read only until the next save, whose
  // push_back can move the elements.
  const SavePanelRequest& asked = f.panels->saveRequests[0];
  EXPECT_EQ(asked.proposedName, "beach.lumatel");
  EXPECT_EQ(asked.type.extensions, std::vector<std::string>{"lumatel"});
  EXPECT_EQ(asked.message, kSaveMessage);
  EXPECT_TRUE(beach->isDirty()) << "a cancelled panel saves nothing";
  EXPECT_EQ(beach->fileURL, std::nullopt);
  EXPECT_EQ(f.model.status(), "");

  // The name differs from the picture's, and has a space and digits in it: the tab must show the
  // file name without its extension, the status the file name with it.
  const fs::path file = f.folder / "Holiday 2026.lumatel";
  f.panels->saveAnswers.push_back(file);
  f.model.save();
  EXPECT_EQ(f.panels->saveRequests.size(), 2u);
  EXPECT_EQ(beach->name(), "Holiday 2026") << "the tab takes the file's name";
  EXPECT_EQ(beach->fileURL, file);
  EXPECT_FALSE(beach->isDirty());
  EXPECT_EQ(f.model.status(), "Saved Holiday 2026.lumatel");

  // Makes the session dirty again, so that the clean state after the next save is that save's own
  // work.
  SaveFixture::change(*beach);
  f.model.save();
  EXPECT_EQ(f.panels->saveRequests.size(), 2u) << "the second save asks nothing";
  EXPECT_FALSE(beach->isDirty());
  // The change above added a layer after the first write, so a file left over from that write
  // would have one layer fewer.
  EXPECT_EQ(reopened(file)->layers().size(), beach->doc()->layers().size());

  // Save As asks again, proposing the present name, and moves the session to the new file.
  const fs::path copy = f.folder / "copy.lumatel";
  f.panels->saveAnswers.push_back(copy);
  f.model.save(true);
  ASSERT_EQ(f.panels->saveRequests.size(), 3u);
  EXPECT_EQ(f.panels->saveRequests[2].proposedName, "Holiday 2026.lumatel");
  EXPECT_EQ(beach->fileURL, copy);
  EXPECT_EQ(beach->name(), "copy");
  // The list runs from the newest entry, so the file of the latest save must have moved ahead of
  // the earlier one.
  EXPECT_EQ(RecentDocuments::list().front(), copy);
}

// No session is open, so each call has to return before it asks for a path. The request list would
// show a panel even though no answer is queued.
TEST(SaveTest, NoPictureNothingHappens) {
  SaveFixture f;
  f.model.save();
  f.model.save(true);
  f.model.exportPSD();
  f.model.exportPicture(PhotoExportOptions(PhotoExportFormat::png));
  EXPECT_TRUE(f.panels->saveRequests.empty());
  EXPECT_EQ(f.model.status(), "");
  EXPECT_EQ(f.model.alert(), std::nullopt);
}

// Each failure raises the alert, leaves the session as it was and a file at the target as it
// was, and leaves nothing else in the folder.
TEST(SaveTest, AFailedWriteLeavesTheSessionAndTheOldFileAsTheyWere) {
  // A way for a write to fail. `target` prepares the folder and returns the path to write to;
  // `under` receives the write as a callback, so that a condition held by an object can surround
  // just that call.
  struct Case {
    std::string name;
    std::function<fs::path(const fs::path&)> target;  // made in the folder
    std::function<void(SaveFixture&, const std::function<void()>&)> under;
  };
  const auto plainly = [](SaveFixture&, const std::function<void()>& run) { run(); };
  const Case cases[] = {
      {"a missing folder", [](const fs::path& in) { return in / "gone" / "beach.lumatel"; },
       plainly},
      {"a read-only folder",
       [](const fs::path& in) {
         fs::create_directory(in / "locked");
         // Must come before the chmod, since mode 0555 lets no new file into the folder.
         writeText(in / "locked" / "beach.lumatel", "the old file");
         chmod((in / "locked").c_str(), 0555);
         return in / "locked" / "beach.lumatel";
       },
       [](SaveFixture&, const std::function<void()>& run) {
         // Root passes over mode 0555, and the write would succeed. The object lowers those
         // capabilities for the callback and restores them when it goes.
         PermissionsApply permissions;
         run();
       }},
      {"a folder at the target",
       [](const fs::path& in) {
         // A regular file cannot be renamed over a folder, and the inner folder keeps this one
         // from being removed as an empty one.
         fs::create_directories(in / "beach.lumatel" / "inside");
         return in / "beach.lumatel";
       },
       plainly},
      {"a full disk",
       [](const fs::path& in) {
         writeText(in / "beach.lumatel", "the old file");
         return in / "beach.lumatel";
       },
       [](SaveFixture&, const std::function<void()>& run) {
         // The limit applies to every file the process writes, so it spans just the callback. The
         // 12 bytes of the old file lie far below 4096; the noise picture does not fit.
         FullDisk full(4096);
         run();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, so that no alert, session or folder is carried over from the
    // case before.
    SaveFixture f;
    // Noise, so that the file is far larger than the full disk takes.
    const DocSessionPtr beach = f.openChanged("Beach", 256, 256);
    f.model.act("Paint", [](LumatelDocument& document) {
      LumatelLayer& layer = document.layers().front();
      // A fixed seed gives the same noise in each run. The 65,536 pixels hold one random byte
      // each, which lossless packing cannot bring down to 4096 bytes.
      SeededRandom random(5);
      for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
          const auto value = static_cast<std::uint8_t>(random.next() >> 56);
          layer.pixels->setPixel(x, y, {value, value, value, 255});
        }
      }
      return true;
    });
    const fs::path target = c.target(f.folder);
    // True for the read-only folder and the full disk. The missing path and the folder at the
    // target are no regular files, so there are no old bytes to compare.
    const bool existed = fs::is_regular_file(target);
    const FileBytes before = existed ? bytesOf(target) : FileBytes{};
    const std::int64_t saved = beach->savedChange;
    // A marker text: if it is still there afterwards, the failed write did not touch the status.
    f.model.setStatus("before");

    // Starts as true so that a case whose `under` failed to run the callback would not pass as a
    // failed write.
    bool written = true;
    c.under(f, [&] { written = f.model.write(*beach, target); });

    EXPECT_FALSE(written);
    ASSERT_TRUE(f.model.alert().has_value());
    EXPECT_EQ(f.model.alert()->title, "Couldn't save");
    EXPECT_NE(f.model.alert()->message.find("beach.lumatel"), std::string::npos)
        << f.model.alert()->message;
    EXPECT_TRUE(beach->isDirty());
    EXPECT_EQ(beach->savedChange, saved);
    EXPECT_EQ(beach->fileURL, std::nullopt);
    EXPECT_EQ(beach->name(), "Beach");
    EXPECT_EQ(f.model.status(), "before");
    if (existed) {
      EXPECT_EQ(bytesOf(target), before);
    }
    // With the missing folder there is nothing to list, and the iterator would throw. Elsewhere
    // the target must be the sole entry, so a temporary file left behind is caught.
    if (fs::exists(target.parent_path())) {
      for (const auto& entry : fs::directory_iterator(target.parent_path())) {
        EXPECT_EQ(entry.path(), target) << "left behind: " << entry.path();
      }
    }
    // Gives the folder its write permission back before the fixture goes, since the temporary
    // folder could not delete the file in it otherwise. For the other cases the path does not
    // exist and the call merely fails.
    chmod((f.folder / "locked").c_str(), 0755);
  }
}

TEST(ExportTest, APSDIsWrittenAndTheSessionStaysUnsaved) {
  SaveFixture f;
  const DocSessionPtr beach = f.openChanged("beach");
  const fs::path file = f.folder / "beach.psd";
  f.panels->saveAnswers.push_back(file);
  // Taken before the export, because the session must keep the same saved point and not just
  // remain dirty.
  const std::int64_t saved = beach->savedChange;

  f.model.exportPSD();

  ASSERT_EQ(f.panels->saveRequests.size(), 1u);
  EXPECT_EQ(f.panels->saveRequests[0].proposedName, "beach.psd");
  EXPECT_EQ(f.panels->saveRequests[0].type.extensions, std::vector<std::string>{"psd"});
  EXPECT_EQ(f.panels->saveRequests[0].message, kPSDMessage);
  EXPECT_EQ(f.model.status(), "Exported beach.psd");
  const FileBytes bytes = bytesOf(file);
  // The next line reads four bytes through iterators, which must not run past the end of a short
  // file.
  ASSERT_GE(bytes.size(), 4u);
  // A PSD file begins with this signature.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "8BPS");
  EXPECT_EQ(beach->savedChange, saved);
  EXPECT_TRUE(beach->isDirty());
  EXPECT_EQ(beach->fileURL, std::nullopt);
  EXPECT_EQ(beach->name(), "beach");
  EXPECT_TRUE(RecentDocuments::list().empty()) << "an export is no document of ours";

  // A cancelled panel writes and says nothing.
  f.model.setStatus("");
  // The one queued answer was used up by the first export, so this panel answers as cancelled. The
  // status was emptied first to show that no new text arrives.
  f.model.exportPSD();
  EXPECT_EQ(f.model.status(), "");
}

TEST(ExportTest, PicturesAreWrittenAtTheScaleAndTheStatusGivesTheSize) {
  // The status sizes follow from the 400 × 300 picture: scale 0.5 gives 200 × 150 and 0.25 gives
  // 100 × 75. `magic` holds the format's first bytes and is compared over its own length, three
  // bytes for JPEG and TIFF and four for PNG.
  struct Case {
    PhotoExportFormat format;
    double scale;
    std::string status;
    std::string magic;
  } cases[] = {
      {PhotoExportFormat::jpeg, 0.5, "Exported beach.jpg (200 \u00D7 150 px)", "\xFF\xD8\xFF"},
      {PhotoExportFormat::png, 1, "Exported beach.png (400 \u00D7 300 px)", "\x89PNG"},
      {PhotoExportFormat::tiff, 0.25, "Exported beach.tiff (100 \u00D7 75 px)", "II*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    SaveFixture f;
    const DocSessionPtr beach = f.openChanged("beach", 400, 300);
    const fs::path savedFile = f.folder / "beach.lumatel";
    // Gives the session a file before the export, without a panel, so the request counted below is
    // the export's own. The change that follows makes it dirty; the export must then leave both
    // the file and the dirty state as they are.
    ASSERT_TRUE(f.model.write(*beach, savedFile));
    SaveFixture::change(*beach);
    const std::string extension(fileExtension(c.format));
    f.panels->saveAnswers.push_back(f.folder / ("beach." + extension));
    PhotoExportOptions options(c.format);
    options.scale = c.scale;
    const std::int64_t saved = beach->savedChange;

    f.model.exportPicture(options);

    ASSERT_EQ(f.panels->saveRequests.size(), 1u);
    EXPECT_EQ(f.panels->saveRequests[0].proposedName, "beach." + extension);
    EXPECT_EQ(f.panels->saveRequests[0].type.extensions, std::vector<std::string>{extension});
    EXPECT_EQ(f.panels->saveRequests[0].message, "");
    EXPECT_EQ(f.model.alert(), std::nullopt);
    EXPECT_EQ(f.model.status(), c.status);
    const FileBytes bytes = bytesOf(f.folder / ("beach." + extension));
    ASSERT_GE(bytes.size(), c.magic.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + std::ssize(c.magic)), c.magic);
    EXPECT_EQ(beach->savedChange, saved);
    EXPECT_TRUE(beach->isDirty());
    EXPECT_EQ(beach->fileURL, savedFile);
  }
}

TEST(ExportTest, FailuresRaiseTheirAlertsAndLeaveTheTargetAlone) {
  SaveFixture f;
  // No tiles: a canvas this large costs nothing until something is flattened.
  auto document = std::make_shared<LumatelDocument>(30000, 20000, 72);
  auto huge = std::make_shared<DocSession>(document, "huge", std::nullopt);
  f.model.updateSessions([&](LumatelModel::Sessions& sessions) { sessions.push_back(huge); });
  f.model.setCurrentID(huge->id());
  PhotoExportOptions options(PhotoExportFormat::jpeg);
  // 30000 × 20000 at scale 4 would be 120,000 × 80,000 pixels, beyond the 65,535 a side that
  // JPEG's size fields can hold.
  options.scale = 4;
  const fs::path picture = f.folder / "huge.jpg";
  // The panel is answered with a file that already exists, so a failure that came after truncating
  // the target would show.
  writeText(picture, "the old picture");
  f.panels->saveAnswers.push_back(picture);

  f.model.exportPicture(options);
  ASSERT_TRUE(f.model.alert().has_value());
  EXPECT_EQ(f.model.alert()->title, "Couldn't export");
  EXPECT_EQ(f.model.alert()->message, "The picture could not be saved as JPEG.");
  EXPECT_EQ(textOf(picture), "the old picture");
  EXPECT_EQ(f.model.status(), "");

  // A folder at the target, for the PSD.
  f.model.setCurrentID(f.openChanged("small")->id());
  fs::create_directory(f.folder / "small.psd");
  f.panels->saveAnswers.push_back(f.folder / "small.psd");
  f.model.exportPSD();
  ASSERT_TRUE(f.model.alert().has_value());
  // Nothing here clears the alert of the first export, so it is the title that proves this one
  // comes from the PSD.
  EXPECT_EQ(f.model.alert()->title, "Couldn't export the PSD");
  EXPECT_NE(f.model.alert()->message.find("small.psd"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(f.folder / "small.psd"));
  EXPECT_EQ(f.model.status(), "");
}

// What is written is the committed picture: a running transform or a live filter preview is
// not in the file, and the session, clean after the save, is clean again after the cancel.
TEST(SaveTest, AWriteDuringALiveStateHoldsTheCommittedPicture) {
  struct Case {
    std::string name;
    std::function<void(LivePictureFixture&)> start, cancel;
  } cases[] = {
      {"a running transform", [](LivePictureFixture& f) { f.startMovedTransform(); },
       [](LivePictureFixture& f) { f.model.cancelTransform(); }},
      {"a filter preview", [](LivePictureFixture& f) { f.startBlur(); },
       [](LivePictureFixture& f) { f.model.finishPreview(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LivePictureFixture f;
    // The recovery folder and the folder for files, which SaveFixture brings along, are made by
    // hand here, so that the write keeps its recovery work out of the real folder.
    RecoveryFolder recovery;
    QTemporaryDir files;
    const fs::path folder(files.path().toStdString());
    f.commitEdit("Paint", {10, 10, 40, 30}, {200, 30, 30, 255});
    // The reference for both halves of the test: the written file must decode to it, and the
    // picture must return to it after the cancel.
    const std::uint64_t committed = f.document->fingerprint();
    f.panels->saveAnswers.push_back(folder / "committed.png");
    f.model.exportPicture(PhotoExportOptions(PhotoExportFormat::png));

    c.start(f);
    // If the start had changed no pixels, the live and the committed picture would be the same and
    // the checks below would prove nothing.
    ASSERT_NE(f.document->fingerprint(), committed) << "nothing live to leave out";
    ASSERT_TRUE(f.model.write(*f.session, folder / "photo.lumatel"));
    f.panels->saveAnswers.push_back(folder / "live.png");
    f.model.exportPicture(PhotoExportOptions(PhotoExportFormat::png));
    EXPECT_FALSE(f.session->isDirty());
    // Comes after the write and the export, which have to run while the state is still live.
    c.cancel(f);

    EXPECT_EQ(reopened(folder / "photo.lumatel")->fingerprint(), committed);
    EXPECT_EQ(f.document->fingerprint(), committed);
    EXPECT_FALSE(f.session->isDirty()) << "the file holds what the picture shows";
    // Compares whole files: the same committed pixels must encode to the same bytes, whatever the
    // file name.
    EXPECT_TRUE(bytesOf(folder / "live.png") == bytesOf(folder / "committed.png"))
        << "the export holds live pixels";
  }
}

}  // namespace
}  // namespace lumatel
