// The history operations and the live-state reset they share with the start of every preview
// and transform: what a live preview, transform or crop rectangle becomes when the history
// moves, and the snapshots, named on a fixed clock and locale and always of the last commit.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <functional>
#include <string>
#include <vector>

#include "app/model/tests/LivePictureFixture.h"

namespace lumatel {
namespace {

const RectF kCrop(10, 10, 120, 80);

// Three committed states (the snapshot taken at the middle one) with their fingerprints.
struct ThreeStates : LivePictureFixture {
  std::vector<std::uint64_t> committed;
  Uuid snapshot;

  ThreeStates() {
    committed.push_back(document->fingerprint());
    commitEdit("Edit 1", {20, 20, 40, 30}, {255, 0, 0, 255});
    committed.push_back(document->fingerprint());
    model.takeSnapshot();
    snapshot = document->snapshots().back().id;
    commitEdit("Edit 2", {150, 90, 60, 50}, {0, 0, 255, 255});
    committed.push_back(document->fingerprint());
  }
  const std::string& snapshotName() const { return document->snapshots().back().name; }
  // The photo as the step at the cursor holds it.
  RGBABuffer committedPhoto() const {
    return document->history()[static_cast<std::size_t>(document->cursor())]
        .state.layers.front()
        .pixels->toBuffer();
  }
};

enum class Live { none, preview, transform };

TEST(LiveStates, EveryHistoryMoveAndEveryStartDropsWhatIsLive) {
  using Call = std::function<void(ThreeStates&)>;
  struct Row {
    std::string name;
    Call prepare;  // before the live state is set up
    Call action;
    int cursor;
    bool restored;          // a "Snapshot: …" step was added
    Live after;             // what is live afterwards: the action's own preview or transform
    bool blurredCommitted;  // the photo is the blur of the committed state, not the state
  };
  const Call nothing = [](ThreeStates&) {};
  const Row rows[] = {
      {"undo", nothing, [](ThreeStates& f) { f.model.undo(); }, 1, false, Live::none, false},
      {"redo", [](ThreeStates& f) { f.document->undo(); }, [](ThreeStates& f) { f.model.redo(); },
       2, false, Live::none, false},
      {"jump to the first step", nothing, [](ThreeStates& f) { f.model.jumpHistory(0); }, 0, false,
       Live::none, false},
      {"starting a preview", nothing, [](ThreeStates& f) { f.startBlur(); }, 2, false,
       Live::preview, true},
      {"starting a transform", nothing,
       [](ThreeStates& f) { f.model.beginTransform(TransformMode::free); }, 2, false,
       Live::transform, false},
      {"restoring a snapshot", nothing, [](ThreeStates& f) { f.model.restoreSnapshot(f.snapshot); },
       3, true, Live::none, false},
  };
  for (const Live live : {Live::preview, Live::transform}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name + (live == Live::preview ? ", a preview live" : ", a transform live"));
      ThreeStates f;
      row.prepare(f);
      const std::vector<std::string> before = f.steps();
      const std::uint64_t shown = f.document->fingerprint();
      if (live == Live::preview) {
        f.startBlur();
      } else {
        f.startMovedTransform();
      }
      const std::shared_ptr<TransformSession> running = f.model.transform();
      f.model.setCropRect(kCrop);
      ASSERT_NE(f.document->fingerprint(), shown) << "the live state shows on the picture";

      row.action(f);

      EXPECT_EQ(f.document->cursor(), row.cursor);
      std::vector<std::string> steps = before;
      if (row.restored) steps.push_back("Snapshot: " + f.snapshotName());
      EXPECT_EQ(f.steps(), steps);
      EXPECT_FALSE(f.model.cropRect());
      EXPECT_EQ(f.model.preview().has_value(), row.after == Live::preview);
      EXPECT_EQ(f.model.transform() != nullptr, row.after == Live::transform);
      if (running) {
        EXPECT_NE(f.model.transform(), running) << "the running one is not kept";
      }
      if (row.blurredCommitted) {
        const RGBABuffer blurred =
            FilterCatalog::apply(gaussianBlur(), gaussianBlur().defaults(), f.committedPhoto());
        EXPECT_TRUE(sameBytes(f.photoPixels(), blurred)) << "the preview starts from the commit";
      } else {
        const int state = row.restored ? 1 : row.cursor;
        EXPECT_EQ(f.document->fingerprint(), f.committed[static_cast<std::size_t>(state)]);
      }
    }
  }
}

TEST(LiveStates, HistoryOperationsAtTheirEdges) {
  using Call = std::function<void(ThreeStates&)>;
  struct Row {
    std::string name;
    Call prepare;
    Live live;
    Call action;
    int cursor;
    bool liveKept;
    int refreshes;  // canvas refreshes, each with every tile redrawn and one tick
  };
  const Call nothing = [](ThreeStates&) {};
  const Call onlyOpen = [](ThreeStates& f) { f.document->resetHistory(); };
  const Row rows[] = {
      {"undo at the first step, a preview live", onlyOpen, Live::preview,
       [](ThreeStates& f) { f.model.undo(); }, 0, true, 0},
      {"redo at the last step, a transform live", nothing, Live::transform,
       [](ThreeStates& f) { f.model.redo(); }, 2, true, 0},
      {"a jump to the step shown", nothing, Live::none,
       [](ThreeStates& f) { f.model.jumpHistory(2); }, 2, false, 1},
      {"a jump past the list, a preview live", nothing, Live::preview,
       [](ThreeStates& f) { f.model.jumpHistory(7); }, 2, false, 1},
      {"a jump before the list, a transform live", nothing, Live::transform,
       [](ThreeStates& f) { f.model.jumpHistory(-1); }, 2, false, 1},
      {"a snapshot no one has", nothing, Live::preview,
       [](ThreeStates& f) { f.model.restoreSnapshot(Uuid::random()); }, 2, false, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ThreeStates f;
    row.prepare(f);
    if (row.live == Live::preview) f.startBlur();
    if (row.live == Live::transform) f.startMovedTransform();
    const std::vector<std::string> steps = f.steps();
    const std::uint64_t shown = f.document->fingerprint();
    const std::int64_t changes = f.document->changeCount();
    const std::int64_t tick = f.model.tick();
    f.document->takeDirtyTiles();
    f.canvas->take();

    row.action(f);

    EXPECT_EQ(f.steps(), steps);
    EXPECT_EQ(f.document->cursor(), row.cursor);
    EXPECT_EQ(f.document->changeCount(), changes);
    EXPECT_EQ(f.canvas->take(), std::vector<std::string>(row.refreshes, "refresh"));
    EXPECT_EQ(f.model.tick(), tick + row.refreshes);
    if (row.live != Live::none) {
      EXPECT_EQ(f.model.preview().has_value() || f.model.transform() != nullptr, row.liveKept);
    }
    if (row.liveKept) {
      EXPECT_EQ(f.document->fingerprint(), shown) << "the live pixels stay";
    } else {
      EXPECT_EQ(f.document->fingerprint(), f.committed[2]);
    }
    if (row.refreshes > 0) {
      EXPECT_EQ(f.document->dirtyTiles().size(),
                static_cast<std::size_t>(f.document->grid().count()));
    }
  }
}

TEST(LiveStates, WithoutAPictureNothingHappensButTheResetStillClears) {
  ModelFixture f;
  f.model.setCropRect(kCrop);
  f.model.setPreview(LivePreview{"gaussian", {}, true});
  f.model.undo();
  f.model.redo();
  f.model.jumpHistory(0);
  f.model.takeSnapshot();
  f.model.restoreSnapshot(Uuid::random());
  EXPECT_TRUE(f.model.preview());
  EXPECT_TRUE(f.model.cropRect());
  EXPECT_EQ(f.model.tick(), 0);
  EXPECT_TRUE(f.canvas->calls.empty());

  f.model.cancelLive();
  EXPECT_FALSE(f.model.preview());
  EXPECT_FALSE(f.model.cropRect());
  EXPECT_FALSE(f.model.transform());
}

// A crop rectangle is not drawn into the picture: dropping it alone leaves the document alone.
TEST(LiveStates, TheResetRevertsOnlyForAPreviewOrATransform) {
  LivePictureFixture f;
  // A change made since the last commit that no live state accounts for.
  f.document->update(f.photo, true, [](LumatelLayer& layer) { layer.pixels->setPixel(1, 1, {}); });
  const std::uint64_t edited = f.document->fingerprint();
  f.model.setCropRect(kCrop);
  f.model.cancelLive();
  EXPECT_FALSE(f.model.cropRect());
  EXPECT_EQ(f.document->fingerprint(), edited);
}

// The restore is a step of its own, so it can be undone; the funnel's name never appears.
TEST(LiveStates, RestoringASnapshotCommitsTheDocumentsOwnStep) {
  ThreeStates f;
  f.model.restoreSnapshot(f.snapshot);
  EXPECT_EQ(f.steps(), (std::vector<std::string>{"Open", "Edit 1", "Edit 2",
                                                 "Snapshot: " + f.snapshotName()}));
  EXPECT_EQ(f.document->fingerprint(), f.committed[1]);
  f.model.undo();
  EXPECT_EQ(f.document->fingerprint(), f.committed[2]);
}

// The clock and locale a test fixes, and the local time it reads as.
struct FixedLocale {
  explicit FixedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ~FixedLocale() { QLocale::setDefault(saved); }
  QLocale saved;
};

LumatelDocument::Date localTime(int hour, int minute, int second) {
  const QDateTime time(QDate(2026, 3, 14), QTime(hour, minute, second));
  return LumatelDocument::Date(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
}

TEST(LiveStates, SnapshotNamesCountAndTellTheShortLocalTime) {
  struct Row {
    std::string locale;
    std::vector<std::string> names;
  };
  const Row rows[] = {
      {"en_US",
       {"Snapshot 1 \u2014 3:41 PM", "Snapshot 2 \u2014 3:42 PM", "Snapshot 3 \u2014 9:05 AM"}},
      {"de_DE", {"Snapshot 1 \u2014 15:41", "Snapshot 2 \u2014 15:42", "Snapshot 3 \u2014 09:05"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.locale);
    const FixedLocale locale{QLocale(QString::fromStdString(row.locale))};
    LivePictureFixture f;
    const std::int64_t tick = f.model.tick();
    const LumatelDocument::Date times[] = {localTime(15, 41, 5), localTime(15, 42, 59),
                                           localTime(9, 5, 0)};
    for (const LumatelDocument::Date time : times) {
      f.clock.time = time;
      f.model.takeSnapshot();
    }
    std::vector<std::string> names;
    for (const auto& snapshot : f.document->snapshots()) names.push_back(snapshot.name);
    EXPECT_EQ(names, row.names);
    EXPECT_EQ(f.steps(), (std::vector<std::string>{"Open"}));
    EXPECT_EQ(f.model.tick(), tick + 3);
    EXPECT_TRUE(f.canvas->calls.empty()) << "a snapshot does not redraw";
  }
}

// A snapshot taken while a preview or transform is live holds the last commit, and the live
// state goes on as it was: the transform can still be applied, the preview still cancelled.
TEST(LiveStates, ASnapshotTakenWhileLiveHoldsTheLastCommit) {
  for (const Live live : {Live::preview, Live::transform}) {
    SCOPED_TRACE(live == Live::preview ? "a preview" : "a transform");
    ThreeStates f;
    if (live == Live::preview) {
      f.startBlur();
    } else {
      f.startMovedTransform();
    }
    const std::shared_ptr<TransformSession> running = f.model.transform();
    const std::uint64_t shown = f.document->fingerprint();
    f.model.takeSnapshot();
    EXPECT_EQ(f.document->fingerprint(), shown) << "the live pixels are still shown";
    EXPECT_EQ(f.model.transform(), running);
    EXPECT_EQ(f.model.preview().has_value(), live == Live::preview);

    if (live == Live::preview) {
      f.model.finishPreview(false);
      EXPECT_EQ(f.document->fingerprint(), f.committed[2]);
    } else {
      f.model.applyTransform();
      EXPECT_EQ(f.document->fingerprint(), shown) << "the running transform was applied";
    }
    f.model.restoreSnapshot(f.document->snapshots().back().id);
    EXPECT_EQ(f.document->fingerprint(), f.committed[2]) << "the snapshot is of the commit";
  }
}

}  // namespace
}  // namespace lumatel
