// New pictures, files opened as pictures and pictures placed as layers: the sessions made, the
// names, which sessions keep their file, the recent documents, the alerts of files that do not
// open, and where a placed picture lands.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/model/RecentDocuments.h"
#include "app/model/tests/LivePictureFixture.h"
#include "engine/io/ExportError.h"
#include "engine/io/ImageExport.h"
#include "engine/io/LumatelFile.h"
#include "engine/io/OmbrelFile.h"

namespace lumatel {
namespace {

namespace fs = std::filesystem;

// Builds small files in a temporary folder, hands them to a model and reads back the outcome:
// sessions, current picture, alert, status, history and recent documents. Files makes the inputs,
// and OpenFixture joins them to a model whose recent list starts empty. The tables build a fresh
// fixture for each row, so no session, alert or recent entry carries over from one case to the
// next. The placing table skips files and passes pixel buffers straight to placeBuffer, which
// tests the geometry by itself. The text here is the alert expected when the bytes are no picture
// at all.
const std::string kCannotRead =
    "This picture could not be opened. It may be damaged or in a format the system cannot read.";

// The four bytes are stored as given, with no scaling by alpha. The callers here pass alpha 255,
// for which plain and premultiplied colour are the same.
RGBABuffer solid(int width, int height, RGBA8 colour) {
  RGBABuffer picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) std::copy(colour.begin(), colour.end(), picture.row(y) + 4 * x);
  }
  return picture;
}

// A folder of files to open: native documents, pictures, and files that do not open.
struct Files {
  // Has to stay above root, whose initialiser reads its path. The folder and what is in it go when
  // the fixture does.
  QTemporaryDir dir;
  fs::path root{dir.path().toStdString()};

  // The stream is a temporary, so it is flushed and closed at the end of its statement and the
  // bytes are on disk before the path is returned.
  fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const fs::path path = root / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // The name has no effect on the bytes, which lets a row put a native document behind a picture's
  // extension.
  fs::path native(const std::string& name) const {
    LumatelDocument document(40, 30, 144, OmbrelColor(0, 1, 0, 1));
    return write(name, LumatelFile::encode(document));
  }
  // The type picks the encoding and the name only the extension, so the two can disagree:
  // "odd.png" with "public.jpeg" is a JPEG that claims to be a PNG.
  fs::path picture(const std::string& name, const std::string& type = "public.png") const {
    const RGBABuffer red = solid(64, 32, {255, 0, 0, 255});
    return write(name, *ImageExport::encode(*red.makeCGImage(), type, {}));
  }
};

// While it lives, this thread reads files only as their permission bits allow, as a user's
// program does, also when the tests run as root: root's rights to read past them are dropped
// from the thread's effective capabilities (they stay permitted, and come back at the end).
class ReadingAsAUser {
 public:
  ReadingAsAUser() {
    // On failure active_ stays false, so the destructor restores nothing and the test can tell
    // that the rights were not dropped.
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    // Version 3 of the capability interface splits 64 bits over two structs of 32. Both
    // capabilities dropped here have numbers below 32, so just the first struct changes.
    __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
    dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    // This also succeeds for an ordinary user, who has no such rights to lose, so active() is not
    // a sign of running as root.
    active_ = syscall(SYS_capset, &header_, dropped) == 0;
  }
  // Raising the effective set again is allowed because the permitted set was left as it was.
  ~ReadingAsAUser() {
    if (active_) syscall(SYS_capset, &header_, saved_);
  }
  // A copy would put the saved rights back when it died, while the first object still counted on
  // their absence.
  ReadingAsAUser(const ReadingAsAUser&) = delete;
  ReadingAsAUser& operator=(const ReadingAsAUser&) = delete;

  bool active() const { return active_; }

 private:
  // The 0 is the process id, which here means the calling thread. Threads that are already running
  // keep their own rights.
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool active_ = false;
};

// The base is built first, and its settings member has by then pointed the store at a fresh file,
// so the clear runs against the test's own settings.
struct OpenFixture : ModelFixture {
  Files files;
  OpenFixture() { RecentDocuments::clear(); }
};

TEST(OpenAndPlace, NewDocumentIsClampedAndBecomesCurrent) {
  ModelFixture f;
  f.openSession("First");
  // Both sides are out of range on purpose: 0 is raised to 1 and 40000 is lowered to 30000. The
  // status below has to show the clamped size, not the requested one.
  f.model.newDocument(0, 40000, 300, std::nullopt, "Untitled");
  ASSERT_EQ(f.model.sessions().size(), 2u);
  const DocSessionPtr made = f.model.current();
  EXPECT_EQ(made, f.model.sessions().back());
  EXPECT_EQ(made->name(), "Untitled");
  EXPECT_EQ(made->doc()->width(), 1);
  EXPECT_EQ(made->doc()->height(), 30000);
  EXPECT_EQ(made->doc()->dpi(), 300);
  EXPECT_FALSE(made->fileURL);
  EXPECT_FALSE(made->isDirty());
  EXPECT_EQ(f.model.status(), "Untitled \u2014 1 \u00D7 30000 px");
  // openSession has already taken the earlier calls, so this list holds just what newDocument
  // caused.
  EXPECT_EQ(f.canvas->take(), (std::vector<std::string>{"showSession Untitled"}));

  f.model.newDocument(800, 600, 72, OmbrelColor(0, 0, 1, 1), "Blue");
  EXPECT_EQ(f.model.current()->doc()->flattenedImage()->width(), 800);
  // The background colour becomes real pixels of the first layer and is not merely drawn behind
  // the picture.
  EXPECT_EQ(f.model.current()->doc()->layers().front().pixels->pixel(10, 10),
            (RGBA8{0, 0, 255, 255}));
}

TEST(OpenAndPlace, OpenTable) {
  struct Row {
    std::string name;
    std::function<fs::path(const Files&)> make;
    std::optional<std::string> session;  // the session's name; none: the open alert
    // True for native bytes under the native extension, in either case. The same bytes named
    // "x.png" open but keep no file.
    bool keepsFile = false;
    // Compared as the beginning of the alert's message, so a row may give the first sentence
    // alone.
    std::string alertMessage;
  };
  // The rows hold functions, not paths, because the folder they write to belongs to the fixture
  // that the loop makes later.
  const Row rows[] = {
      {"a native document", [](const Files& d) { return d.native("Holiday.lumatel"); }, "Holiday",
       true, ""},
      {"a native document in capitals", [](const Files& d) { return d.native("picture.LUMATEL"); },
       "picture", true, ""},
      {"a PNG", [](const Files& d) { return d.picture("red.png"); }, "red", false, ""},
      {"a JPEG named as a PNG", [](const Files& d) { return d.picture("odd.png", "public.jpeg"); },
       "odd", false, ""},
      {"a TIFF in capitals", [](const Files& d) { return d.picture("SCAN.TIF", "public.tiff"); },
       "SCAN", false, ""},
      {"a PSD file",
       [](const Files& d) {
         // Copied into the test's own folder, so the shared test data is not what gets opened.
         const fs::path psd = fs::path(LUMATEL_IO_TEST_DATA) / "psd" / "im-layers-rle.psd";
         fs::copy_file(psd, d.root / "layers.psd");
         return d.root / "layers.psd";
       },
       "layers", false, ""},
      {"a sibling document",
       [](const Files& d) {
         OmbrelDocument document(30, 20);
         return d.write("sketch.ombrel", OmbrelFile::encode(document));
       },
       "sketch", false, ""},
      {"a native document named as a picture", [](const Files& d) { return d.native("x.png"); },
       "x", false, ""},
      {"a damaged native document",
       [](const Files& d) {
         std::vector<std::uint8_t> bytes = LumatelFile::encode(LumatelDocument(8, 8));
         // Cut to 30 bytes but still named as a native document, so the alert is the native
         // format's own and not the general one.
         bytes.resize(30);
         return d.write("broken.lumatel", bytes);
       },
       std::nullopt, false, "The Lumatel document is damaged"},
      {"a text file",
       [](const Files& d) {
         return d.write("notes.txt", {'h', 'i', '\n'});
       },
       std::nullopt, false, kCannotRead},
      {"an empty file", [](const Files& d) { return d.write("empty.png", {}); }, std::nullopt,
       false, kCannotRead},
      {"a folder",
       [](const Files& d) {
         fs::create_directory(d.root / "folder.png");
         return d.root / "folder.png";
       },
       std::nullopt, false, "\u201Cfolder.png\u201D is a folder, not a picture file."},
      {"a missing file", [](const Files& d) { return d.root / "gone.png"; }, std::nullopt, false,
       "The file \u201Cgone.png\u201D does not exist. It may have been moved, renamed or deleted."},
      {"a file in a missing folder", [](const Files& d) { return d.root / "gone" / "x.png"; },
       std::nullopt, false, "The file \u201Cx.png\u201D does not exist."},
      {"a pipe, which would wait for a writer",
       [](const Files& d) {
         // Opening a pipe for reading normally blocks until somebody opens it for writing. Nobody
         // does here, so a model that simply opened it would hang the test instead of failing it.
         const fs::path pipe = d.root / "pipe.png";
         // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to
         // return a path.
         EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
         return pipe;
       },
       std::nullopt, false, "The file \u201Cpipe.png\u201D could not be read."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OpenFixture f;
    // An open picture beforehand lets a failed open show that the current picture stayed the same.
    const DocSessionPtr first = f.openSession("First");
    const fs::path file = row.make(f.files);
    f.model.open(file);
    if (row.session) {
      // The message is read only when the check fails, that is when there is an alert to read it
      // from.
      ASSERT_FALSE(f.model.alert()) << f.model.alert()->message;
      ASSERT_EQ(f.model.sessions().size(), 2u);
      const DocSessionPtr opened = f.model.current();
      EXPECT_EQ(opened->name(), *row.session);
      EXPECT_EQ(opened->fileURL, row.keepsFile ? std::optional(file) : std::nullopt);
      EXPECT_FALSE(opened->isDirty());
      // A file is listed as recent even when its session does not keep it, as with the PNG.
      EXPECT_EQ(RecentDocuments::list(), std::vector<fs::path>{file});
    } else {
      ASSERT_TRUE(f.model.alert());
      EXPECT_EQ(f.model.alert()->title, "Can't open \u201C" + file.filename().string() + "\u201D");
      EXPECT_TRUE(f.model.alert()->message.starts_with(row.alertMessage))
          << f.model.alert()->message;
      // A refused file leaves no trace but the alert: no session, no switch of picture and no
      // recent entry.
      EXPECT_EQ(f.model.sessions().size(), 1u);
      EXPECT_EQ(f.model.current(), first);
      EXPECT_TRUE(RecentDocuments::list().empty());
    }
  }
}

TEST(OpenAndPlace, AFileWithoutReadPermissionSaysSo) {
  OpenFixture f;
  const fs::path file = f.files.picture("private.png");
  // Mode 0 takes the right to read from the owner too, so being the one who made the file does not
  // help.
  ASSERT_EQ(chmod(file.c_str(), 0), 0);
  // Declared after the fixture and so destroyed before it: the rights are back by the time the
  // temporary folder is removed.
  const ReadingAsAUser user;
  if (!user.active()) GTEST_SKIP() << "cannot drop root's right to read past permissions here";
  f.model.open(file);
  ASSERT_TRUE(f.model.alert());
  EXPECT_EQ(f.model.alert()->title, "Can't open \u201Cprivate.png\u201D");
  EXPECT_EQ(f.model.alert()->message,
            "The file \u201Cprivate.png\u201D could not be opened because you don't have "
            "permission to read it.");
  EXPECT_TRUE(f.model.sessions().empty());
  EXPECT_TRUE(RecentDocuments::list().empty());
}

TEST(OpenAndPlace, TheRecentListTellsOfEachChange) {
  OpenFixture f;
  int changes = 0;
  QObject::connect(&f.model, &LumatelModel::recentDocumentsChanged, [&changes] { ++changes; });
  const fs::path a = f.files.picture("a.png");
  const fs::path b = f.files.picture("b.png");
  f.model.open(a);
  f.model.open(b);
  // The newest comes first, and each of the two opens announced one change.
  EXPECT_EQ(f.model.recentDocuments(), (std::vector<fs::path>{b, a}));
  EXPECT_EQ(changes, 2);
  f.model.open(f.files.root / "gone.png");  // no change: nothing opened
  EXPECT_EQ(changes, 2);
  f.model.clearRecentDocuments();
  EXPECT_TRUE(f.model.recentDocuments().empty());
  EXPECT_EQ(changes, 3);
}

TEST(OpenAndPlace, TheSameNativeFileIsSelectedNotOpenedAgain) {
  OpenFixture f;
  const fs::path file = f.files.native("Holiday.lumatel");
  f.model.open(file);
  const DocSessionPtr opened = f.model.current();
  f.openSession("Other");
  // A marker: opening the file again must select its session without writing a status of its own.
  f.model.setStatus("kept");
  // Another spelling of the same file.
  f.model.open(file.parent_path() / "." / ".." / file.parent_path().filename() / "Holiday.lumatel");
  // Still Holiday and Other. The two spellings differ as text, so comparing the paths as written
  // would have made a third session.
  EXPECT_EQ(f.model.sessions().size(), 2u);
  EXPECT_EQ(f.model.current(), opened);
  EXPECT_EQ(f.model.status(), "kept");

  // Pictures keep no file, so each open is a new session.
  const fs::path png = f.files.picture("red.png");
  f.model.open(png);
  f.model.open(png);
  EXPECT_EQ(f.model.sessions().size(), 4u);
  EXPECT_EQ(f.model.sessions()[2]->name(), "red");
  EXPECT_EQ(f.model.sessions()[3]->name(), "red");
  // The picture was opened twice and is listed once, ahead of the older file. The native file
  // stands there once too, under its first spelling.
  EXPECT_EQ(RecentDocuments::list(), (std::vector<fs::path>{png, file}));
}

TEST(OpenAndPlace, PanelsOpenAndPlaceEachFileInOrder) {
  OpenFixture f;
  const fs::path a = f.files.picture("a.png");
  const fs::path b = f.files.picture("b.png");
  const fs::path c = f.files.picture("c.png");
  // One answer with three files for one panel. With no picture open yet, the first file has to
  // become the picture that the other two are placed on.
  f.panels->openAnswers.push_back({a, b, c});
  f.model.importAsLayerPanel();
  ASSERT_EQ(f.panels->openRequests.size(), 1u);
  EXPECT_EQ(f.panels->openRequests[0].message, "Place pictures as new layers");
  EXPECT_TRUE(f.panels->openRequests[0].multipleFiles);
  ASSERT_EQ(f.model.sessions().size(), 1u);
  const LumatelDocument& document = *f.model.doc();
  std::vector<std::string> steps;
  for (const auto& step : document.history()) steps.push_back(step.name);
  // The file that was opened accounts for "Open", and the placed ones add a step each in the
  // panel's order, which leaves c active.
  EXPECT_EQ(steps, (std::vector<std::string>{"Open", "Place b", "Place c"}));
  EXPECT_EQ(document.activeLayer()->name, "c");

  // A single answer is queued, so the second openPanel call below finds none and counts as
  // cancelled.
  f.panels->openAnswers.push_back({b});
  f.model.openPanel();
  EXPECT_EQ(f.panels->openRequests[1].message,
            "Open pictures, Photoshop PSDs or Lumatel documents");
  EXPECT_EQ(f.panels->openRequests[1].types, LumatelModel::openTypes());
  EXPECT_EQ(f.model.sessions().size(), 2u);
  // A cancelled panel does nothing.
  f.model.openPanel();
  EXPECT_EQ(f.model.sessions().size(), 2u);
}

TEST(OpenAndPlace, OpenTypesInOrder) {
  const std::vector<FileType>& types = LumatelModel::openTypes();
  std::vector<std::string> names;
  for (const FileType& type : types) names.push_back(type.name);
  // The order matters: the checks below reach the combined entry as index 0 and the native one as
  // index 8.
  EXPECT_EQ(names, (std::vector<std::string>{"All Pictures", "PNG", "JPEG", "TIFF", "HEIC/HEIF",
                                             "GIF", "BMP", "Photoshop PSD", "Lumatel Document",
                                             "Ombrel Document"}));
  for (const char* extension : {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "heic"}) {
    EXPECT_NE(std::find(types[0].extensions.begin(), types[0].extensions.end(), extension),
              types[0].extensions.end())
        << extension;
  }
  EXPECT_EQ(types[8].extensions, std::vector<std::string>{"lumatel"});
}

TEST(OpenAndPlace, ImportAsLayer) {
  OpenFixture f;
  const fs::path png = f.files.picture("red.png");
  // Without a picture the file opens instead.
  f.model.importAsLayer(png);
  ASSERT_EQ(f.model.sessions().size(), 1u);
  EXPECT_EQ(f.model.current()->name(), "red");

  // The same call as before, but now there is a picture, so the file becomes a layer named after
  // it without the extension.
  f.model.importAsLayer(png);
  EXPECT_EQ(f.model.doc()->history().back().name, "Place red");
  EXPECT_EQ(f.model.doc()->activeLayer()->name, "red");

  // A native document is no picture to place.
  for (const fs::path& file : {f.files.write("notes.txt", {'h', 'i'}),
                               f.files.native("doc.lumatel"), f.files.root / "gone.png"}) {
    SCOPED_TRACE(file.string());
    // Without this the alert of the previous file would satisfy the check below even if the
    // present one raised none.
    f.model.setAlert(std::nullopt);
    const std::size_t steps = f.model.doc()->history().size();
    f.model.importAsLayer(file);
    ASSERT_TRUE(f.model.alert());
    EXPECT_EQ(f.model.alert()->title, "Can't place this picture");
    // A missing file gets the same words as an unreadable one here, unlike in open, which tells
    // them apart.
    EXPECT_EQ(f.model.alert()->message,
              "the system could not read \u201C" + file.filename().string() + "\u201D.");
    EXPECT_EQ(f.model.doc()->history().size(), steps);
  }
}

TEST(OpenAndPlace, PlaceBufferTable) {
  struct Row {
    std::string name;
    int width, height;
    // The top left corner of the picture after shrinking. Without it the picture is centred.
    std::optional<PixelPoint> at;
    std::optional<IRect> content;  // where the layer's pixels lie on the 800 x 600 canvas
  };
  // The scale is the smaller of 800 / width and 600 / height, and at most 1. For 4000 x 2000 it is
  // 0.2, giving 800 x 400 with (600 - 400) / 2 = 100 above. For 101 x 51 the margins 349.5 and
  // 274.5 become 349 and 274. The far positions guard the arithmetic: 2 to the power 40 cut to 32
  // bits is 0, which would put the picture in view, and the largest value plus a width overflows.
  const Row rows[] = {
      {"shrunk to fit", 4000, 2000, std::nullopt, IRect{0, 100, 800, 400}},
      {"a smaller picture centred", 100, 50, std::nullopt, IRect{350, 275, 100, 50}},
      {"odd leftovers round down", 101, 51, std::nullopt, IRect{349, 274, 101, 51}},
      {"a tall picture shrunk", 300, 1200, std::nullopt, IRect{325, 0, 150, 600}},
      {"at a position, cut by the canvas", 200, 200, PixelPoint{700, 500},
       IRect{700, 500, 100, 100}},
      {"shrunk, then at the position", 1600, 100, PixelPoint{10, 20}, IRect{10, 20, 790, 50}},
      {"above and left of the canvas", 50, 50, PixelPoint{-20, -30}, IRect{0, 0, 30, 20}},
      {"wholly off the canvas", 50, 50, PixelPoint{900, 0}, std::nullopt},
      {"a position far beyond 32 bits", 50, 50,
       PixelPoint{std::int64_t{1} << 40, -(std::int64_t{1} << 40)}, std::nullopt},
      {"the largest position", 50, 50,
       PixelPoint{std::numeric_limits<std::int64_t>::max(),
                  std::numeric_limits<std::int64_t>::max()},
       std::nullopt},
      {"the smallest position", 50, 50,
       PixelPoint{std::numeric_limits<std::int64_t>::min(),
                  std::numeric_limits<std::int64_t>::min()},
       std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ModelFixture f;
    const DocSessionPtr session = f.openSession("Canvas", 800, 600);
    // Read before placing, because the placed layer becomes the active one.
    const Uuid below = *session->doc()->activeID();
    f.model.placeBuffer(solid(row.width, row.height, {0, 128, 255, 255}), "Photo", row.at);
    const LumatelDocument& document = *session->doc();
    EXPECT_EQ(document.history().back().name, "Place Photo");
    const LumatelLayer placed = *document.activeLayer();
    EXPECT_EQ(placed.name, "Photo");
    // The last layer is the top one, so the picture goes directly above the layer that was active.
    EXPECT_EQ(document.layers().back().id, placed.id);
    EXPECT_EQ(document.layers()[document.layers().size() - 2].id, below);
    // A picture wholly off the canvas still gets its layer and its history step, but the layer has
    // no content.
    EXPECT_EQ(placed.pixels->contentBounds(), row.content);
    if (row.content) {
      // The middle of the visible part, away from edges that scaling may blend.
      EXPECT_EQ(placed.pixels->pixel(row.content->x + row.content->w / 2,
                                     row.content->y + row.content->h / 2),
                (RGBA8{0, 128, 255, 255}));
    }
  }
}

TEST(OpenAndPlace, PlaceWithoutAPictureDoesNothing) {
  ModelFixture f;
  // Unlike importAsLayer, which opens its file when there is no picture, a bare buffer does not
  // start one.
  f.model.placeBuffer(solid(4, 4, {1, 1, 1, 255}), "x");
  EXPECT_TRUE(f.model.sessions().empty());
  EXPECT_EQ(f.model.tick(), 0);
}

}  // namespace
}  // namespace lumatel
