// Closing pictures with the save question, and the check before quitting, with scripted
// answers: which pictures stay, which one is current afterwards, what was asked and what the
// recovery folder keeps.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/model/tests/SaveTestSupport.h"

namespace lumatel {
namespace {

namespace fs = std::filesystem;

// Starting state of one picture. `hasFile` merely gives the session a path in the test's folder;
// the setup writes nothing there, so a file found afterwards came from the call.
struct Tab {
  std::string name;
  bool changed = false;
  bool hasFile = false;
};

// `closeCurrent` passes no identifier, while `closeFirst` and `closeSecond` pick a tab by
// position, whichever picture is current at the time.
enum class Call { closeCurrent, closeFirst, closeSecond, closeUnknown, quit };

// Rows are filled by position, so the order of these fields matters. `panels` and `quits` come
// last so that a row without a save panel or a quit can leave them out.
struct Row {
  std::string name;
  std::vector<Tab> tabs;
  // Index into `tabs`; without a value the test starts with no current picture even though
  // pictures are open.
  std::optional<int> current;  // the tab shown before the call
  Call call;
  std::vector<CloseAnswer> answers;
  // An entry without a value stands for a cancelled save panel.
  std::vector<std::optional<std::string>> panelAnswers;  // file names in the test's folder
  std::vector<std::string> remaining;
  std::optional<std::string> currentAfter;
  std::vector<std::string> asked;  // the pictures asked about, in order
  std::size_t panels = 0;          // save panels shown
  bool quits = false;              // for Call::quit
};

// The rows also pin that asking brings a picture to the front. In the row where quitting meets a
// cancelled panel, B is current at first, the question is about A, and A is current afterwards. In
// the mixed row B, C and E close in turn, which leaves D, the last tab, as the current one
// although A was shown at the start.
const std::vector<Row>& rows() {
  using enum CloseAnswer;
  static const std::vector<Row> table{
      {"an unchanged picture closes without a question and the last tab becomes current",
       {{"A"}, {"B"}, {"C"}},
       1,
       Call::closeCurrent,
       {},
       {},
       {"A", "C"},
       "C",
       {}},
      {"Cancel changes nothing",
       {{"A", true}, {"B"}},
       0,
       Call::closeCurrent,
       {cancel},
       {},
       {"A", "B"},
       "A",
       {"A"}},
      {"Don't Save closes it",
       {{"A", true}, {"B"}},
       0,
       Call::closeCurrent,
       {dontSave},
       {},
       {"B"},
       "B",
       {"A"}},
      {"Save without a file, the panel cancelled, keeps it open and shown",
       {{"A", true}, {"B"}},
       1,
       Call::closeFirst,
       {save},
       {std::nullopt},
       {"A", "B"},
       "A",
       {"A"},
       1},
      {"Save without a file, saved through the panel, closes it",
       {{"A", true}, {"B"}},
       1,
       Call::closeFirst,
       {save},
       {"A.lumatel"},
       {"B"},
       "B",
       {"A"},
       1},
      {"Save with a file writes without a panel and closes it",
       {{"A", true, true}},
       0,
       Call::closeCurrent,
       {save},
       {},
       {},
       std::nullopt,
       {"A"}},
      {"closing a background tab makes the last tab current",
       {{"A"}, {"B"}, {"C"}},
       1,
       Call::closeFirst,
       {},
       {},
       {"B", "C"},
       "C",
       {}},
      {"closing the last tab makes the one before it current",
       {{"A"}, {"B", true}},
       0,
       Call::closeSecond,
       {dontSave},
       {},
       {"A"},
       "A",
       {"B"}},
      {"no identifier and no current picture: nothing",
       {{"A", true}},
       std::nullopt,
       Call::closeCurrent,
       {},
       {},
       {"A"},
       std::nullopt,
       {}},
      {"an identifier no picture has: nothing",
       {{"A", true}},
       0,
       Call::closeUnknown,
       {},
       {},
       {"A"},
       "A",
       {}},
      {"quit with nothing changed asks nothing and closes nothing",
       {{"A"}, {"B"}},
       0,
       Call::quit,
       {},
       {},
       {"A", "B"},
       "A",
       {},
       0,
       true},
      {"quit: Don't Save, then Cancel on the second stops with it open",
       {{"A", true}, {"B", true}, {"C", true}},
       0,
       Call::quit,
       {dontSave, cancel},
       {},
       {"B", "C"},
       "B",
       {"A", "B"},
       0,
       false},
      {"quit with mixed answers closes the changed pictures and keeps the others",
       {{"A"}, {"B", true, true}, {"C", true}, {"D"}, {"E", true}},
       0,
       Call::quit,
       {save, dontSave, save},
       {"E.lumatel"},
       {"A", "D"},
       "D",
       {"B", "C", "E"},
       1,
       true},
      {"quit: a cancelled save panel cancels the quit",
       {{"A", true}, {"B", true}},
       1,
       Call::quit,
       {save},
       {std::nullopt},
       {"A", "B"},
       "A",
       {"A"},
       1,
       false},
  };
  return table;
}

TEST(CloseAndQuitTest, TheTable) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    // A new fixture for each row, so scripted answers, open pictures and logged questions can't
    // leak from one row into the next.
    SaveFixture f;
    // Holds on to the sessions, so that the ones the model has closed can still be looked at in
    // the last loop.
    std::vector<DocSessionPtr> tabs;
    for (const Tab& tab : row.tabs) {
      DocSessionPtr session = f.addSession(tab.name, 32, 24);
      if (tab.hasFile) session->fileURL = f.folder / (tab.name + ".lumatel");
      if (tab.changed) {
        SaveFixture::change(*session);
        // The recovery copy has to exist before the call; otherwise the check that closing removes
        // it would pass with nothing to remove.
        Recovery::write(*session, true);
      }
      tabs.push_back(session);
    }
    // Set after the loop, so the row decides which picture is current, whatever adding the tabs
    // did.
    f.model.setCurrentID(row.current ? std::optional(tabs[*row.current]->id()) : std::nullopt);
    for (CloseAnswer answer : row.answers) f.panels->closeAnswers.push_back(answer);
    for (const auto& file : row.panelAnswers) {
      // A file name is joined to the fixture's folder, so "A.lumatel" ends up inside it; no name
      // becomes a cancelled panel.
      f.panels->saveAnswers.push_back(file ? std::optional(f.folder / *file) : std::nullopt);
    }

    bool quits = false;
    switch (row.call) {
      case Call::closeCurrent:
        f.model.close();
        break;
      case Call::closeFirst:
        f.model.close(tabs[0]->id());
        break;
      case Call::closeSecond:
        f.model.close(tabs[1]->id());
        break;
      case Call::closeUnknown:
        // A fresh random identifier matches none of the open pictures.
        f.model.close(Uuid::random());
        break;
      case Call::quit:
        quits = f.model.shouldQuit();
        break;
    }

    // Compared as a list, so the order of the tabs that stay is checked along with their names.
    std::vector<std::string> remaining;
    for (const DocSessionPtr& session : f.model.sessions()) remaining.push_back(session->name());
    EXPECT_EQ(remaining, row.remaining);
    const DocSessionPtr current = f.model.current();
    // Both sides are optional, so a row can expect no current picture, as when the one open
    // picture is closed.
    EXPECT_EQ(current ? std::optional(current->name()) : std::nullopt, row.currentAfter);
    std::vector<std::string> asked;
    for (const auto& question : f.panels->closeQuestions) {
      EXPECT_EQ(question.informativeText, "If you don't save, your changes are lost.");
      asked.push_back(question.message);
    }
    std::vector<std::string> expectedQuestions;
    for (const std::string& name : row.asked) {
      // The name stands in curly quotes, so A gives: Save changes to “A”?
      expectedQuestions.push_back("Save changes to \u201C" + name + "\u201D?");
    }
    EXPECT_EQ(asked, expectedQuestions);
    EXPECT_EQ(f.panels->saveRequests.size(), row.panels);
    // The other calls leave `quits` at false, which says nothing about them, so it is compared for
    // a quit alone.
    if (row.call == Call::quit) {
      EXPECT_EQ(quits, row.quits);
    }
    // Catches a question that was skipped: its scripted answer would still be waiting here.
    // Skipped save panels show up in the count of requests above.
    EXPECT_TRUE(f.panels->closeAnswers.empty()) << "an answer was not asked for";

    // A closed picture's recovery copy is gone; one still open and changed keeps its copy.
    for (const DocSessionPtr& session : tabs) {
      // The count is 0 or 1 and becomes a bool. It compares the session pointers, so two pictures
      // of the same name would not be confused.
      const bool open = std::count(f.model.sessions().begin(), f.model.sessions().end(), session);
      const bool copy = fs::exists(Recovery::fileURL(session->id()));
      if (!open) {
        EXPECT_FALSE(copy) << session->name() << " closed with its copy left";
      } else {
        // Works in both directions: an open changed picture must have its copy, and an open
        // unchanged one must have none.
        EXPECT_EQ(copy, session->isDirty()) << session->name();
      }
      // What was saved on the way is a whole native document.
      if (!open && session->fileURL) {
        // Reads the file back and compares fingerprints. A picture dropped with Don't Save that
        // had no file has no `fileURL` and is passed over, like C in the mixed row.
        EXPECT_EQ(reopened(*session->fileURL)->fingerprint(), session->doc()->fingerprint());
      }
    }
  }
}

// A running transform is part of its picture: closing the picture ends it, so nothing live is
// left over for the picture shown next.
TEST(CloseAndQuitTest, ClosingThePictureOfARunningTransformEndsIt) {
  SaveFixture f;
  // Opened first so that a picture is left to become current once the other one closes.
  const DocSessionPtr other = f.addSession("Other", 32, 24);
  const DocSessionPtr shown = f.openSession("Shown", 32, 24);
  f.model.beginTransform(TransformMode::free);
  // Stops here if no transform started, because the null check after closing would then prove
  // nothing.
  ASSERT_TRUE(f.model.transform());
  f.model.close();
  EXPECT_EQ(f.model.transform(), nullptr);
  EXPECT_EQ(f.model.current(), other);
}

}  // namespace
}  // namespace lumatel
