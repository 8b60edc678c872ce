/*
 * Pins down the fixed brush list behind BrushLibrary: its order, names, kinds, categories,
 * identifiers and a sample of full settings. builtIn() supplies the list by reference, named()
 * looks one entry up and returns an optional copy, and categories() gives the groups in list
 * order. Adding, moving or renaming a built-in brush means updating several tables here together:
 * the name list, the per-category counts, the 1-based positions and the total of 33.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/paint/BrushLibrary.h"

namespace lumatel {
namespace {

TEST(BrushLibraryTest, ListOrderNamesAndKinds) {
  struct Case {
    std::string name;
    BrushKind kind;
  };
  const Case cases[] = {
      {"Lumatel Pen", BrushKind::paint},
      {"Fine Liner", BrushKind::paint},
      {"Ballpoint", BrushKind::paint},
      {"Pencil HB", BrushKind::paint},
      {"Pencil 6B", BrushKind::paint},
      {"Sketch Pencil", BrushKind::paint},
      {"Ink Brush", BrushKind::paint},
      {"Calligraphy Ink", BrushKind::paint},
      {"Dry Ink", BrushKind::paint},
      {"Marker", BrushKind::paint},
      {"Chisel Marker", BrushKind::paint},
      {"Highlighter", BrushKind::paint},
      {"Hard Round", BrushKind::paint},
      {"Soft Round", BrushKind::paint},
      {"Wet Wash", BrushKind::paint},
      {"Airbrush Soft", BrushKind::paint},
      {"Airbrush Fine", BrushKind::paint},
      {"Spray Can", BrushKind::paint},
      {"Fine Mist", BrushKind::paint},
      {"Splatter", BrushKind::paint},
      {"Charcoal", BrushKind::paint},
      {"Chalk", BrushKind::paint},
      {"Dry Brush", BrushKind::paint},
      {"Pastel Grain", BrushKind::paint},
      {"Smudge", BrushKind::smudge},
      {"Finger Blend", BrushKind::smudge},
      {"Blur", BrushKind::blur},
      {"Strong Blur", BrushKind::blur},
      {"Hard Eraser", BrushKind::erase},
      {"Soft Eraser", BrushKind::erase},
      {"Airbrush Eraser", BrushKind::erase},
      {"Pencil Eraser", BrushKind::erase},
      {"Pixel Eraser", BrushKind::erase},
  };
  const auto& list = BrushLibrary::builtIn();
  // Stops the test when the lengths differ, since the loop below indexes cases by list position.
  ASSERT_EQ(list.size(), std::size(cases));
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].name, cases[i].name) << "entry " << i + 1;
    EXPECT_EQ(list[i].kind, cases[i].kind) << cases[i].name;
  }
}

// Walks the list once, checking that the entries of one category are adjacent. The counts add up
// to 33, so a brush moved into another group fails on its category and one added at the end fails
// on the final count.
TEST(BrushLibraryTest, CategoriesInOrderOfFirstAppearanceEachStandingTogether) {
  struct Case {
    std::string category;
    std::size_t count;
  };
  const Case cases[] = {{"Pens", 3},    {"Pencils", 3},       {"Inks", 3},
                        {"Markers", 3}, {"Round Brushes", 3}, {"Airbrush", 5},
                        {"Texture", 4}, {"Smudge & Blur", 4}, {"Erasers", 5}};
  const auto categories = BrushLibrary::categories();
  ASSERT_EQ(categories.size(), std::size(cases));
  EXPECT_EQ(categories, BrushLibrary::categories());
  const auto& list = BrushLibrary::builtIn();
  // Runs on across categories instead of restarting: Pens take indexes 0 to 2, so Pencils are
  // expected from 3 on.
  std::size_t next = 0;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(categories[i], c.category);
    for (std::size_t k = 0; k < c.count; ++k, ++next) {
      ASSERT_LT(next, list.size());
      EXPECT_EQ(list[next].category, c.category) << list[next].name;
    }
  }
  EXPECT_EQ(next, list.size());
}

TEST(BrushLibraryTest, EveryEntryIsBuiltInSanitizedAndKeyedByCategoryAndName) {
  // Sets drop duplicates, so sizes equal to the list's prove that identifiers and names are
  // unique.
  std::set<Uuid> ids;
  std::set<std::string> names;
  const auto categories = BrushLibrary::categories();
  for (const BrushSettings& settings : BrushLibrary::builtIn()) {
    EXPECT_TRUE(settings.isBuiltIn) << settings.name;
    // Sanitizes a copy and expects no change, which means the entry's numbers already lie within
    // the ranges that sanitize() enforces.
    BrushSettings sanitized = settings;
    sanitized.sanitize();
    EXPECT_EQ(sanitized, settings) << settings.name;
    EXPECT_EQ(settings.id, BrushSettings::stableID(settings.category + "/" + settings.name))
        << settings.name;
    ids.insert(settings.id);
    names.insert(settings.name);
    EXPECT_EQ(std::count(categories.begin(), categories.end(), settings.name), 0)
        << settings.name << " is also a category";
  }
  EXPECT_EQ(ids.size(), BrushLibrary::builtIn().size());
  EXPECT_EQ(names.size(), BrushLibrary::builtIn().size());
  // Literal identifiers catch a change in stableID() itself, which the comparison in the loop
  // would miss because both sides would move together.
  EXPECT_EQ(BrushLibrary::named("Soft Round")->id.string(), "3829DCA8-CEBC-4C70-8DFD-E946FE79A6C7");
  EXPECT_EQ(BrushLibrary::named("Hard Round")->id.string(), "DDFBAA6D-32E9-4F68-A4B6-D360644077CC");
}

TEST(BrushLibraryTest, NamedMatchesTheWholeNameExactly) {
  struct Case {
    std::string text;
    int entry;  // 1-based position in the list, 0 for none
  };
  const Case cases[] = {
      {"Soft Round", 14},   {"Smudge", 25},      {"Blur", 27},
      {"Soft Eraser", 30},  {"Hard Eraser", 29}, {"Pixel Eraser", 33},
      {"Lumatel Pen", 1},   {"soft round", 0},   {"Soft Round ", 0},
      {" Soft Round", 0},   {"Soft", 0},         {"Round Brushes", 0},
      {"Smudge & Blur", 0}, {"Airbrush", 0},     {"", 0},
  };
  const auto& list = BrushLibrary::builtIn();
  for (const Case& c : cases) {
    const auto found = BrushLibrary::named(c.text);
    // Position 0 marks texts that must find nothing, such as wrong case, stray spaces, a prefix or
    // a category name. Otherwise entry 14 means list[13].
    if (c.entry == 0) {
      EXPECT_FALSE(found.has_value()) << "\"" << c.text << "\"";
    } else {
      ASSERT_TRUE(found.has_value()) << "\"" << c.text << "\"";
      EXPECT_EQ(*found, list[c.entry - 1]) << c.text;
    }
  }
  EXPECT_EQ(BrushLibrary::named("Smudge")->kind, BrushKind::smudge);
}

// Edits the returned brush, then looks it up again: the library must still show size 30 and the
// old name, so callers may change what named() returns without altering the shared list.
TEST(BrushLibraryTest, NamedReturnsACopy) {
  auto found = BrushLibrary::named("Hard Round");
  ASSERT_TRUE(found.has_value());
  found->size = 500;
  found->name = "Changed";
  EXPECT_EQ(BrushLibrary::named("Hard Round")->size, 30);
  EXPECT_EQ(BrushLibrary::builtIn()[12].name, "Hard Round");
}

TEST(BrushLibraryTest, EntriesCarryTheirOwnValuesOverTheDefaults) {
  using B = BrushSettings;
  // Builds an expected brush from the constructor's defaults, so a field that configure leaves
  // alone must hold its default in the library too. Passing no identifier makes the constructor
  // derive it from category and name, which lets the whole record be compared.
  auto expected = [](const char* name, const char* category, BrushKind kind, auto configure) {
    BrushSettings settings(name, category, kind, std::nullopt);
    settings.isBuiltIn = true;
    configure(settings);
    return settings;
  };
  const BrushSettings cases[] = {
      expected("Soft Round", "Round Brushes", BrushKind::paint,
               [](B& b) {
                 b.size = 60;
                 b.flow = 0.7;
                 b.hardness = 0;
                 b.pressureSize = false;
                 b.pressureOpacity = true;
               }),
      expected("Spray Can", "Airbrush", BrushKind::paint,
               [](B& b) {
                 b.size = 110;
                 b.flow = 0.9;
                 b.hardness = 0.5;
                 b.spacing = 0.15;
                 b.pressureSize = false;
                 b.airbrush = true;
                 b.airbrushRate = 25;
                 b.spray = true;
                 b.sprayDensity = 60;
                 b.particleSize = 2;
               }),
      expected("Calligraphy Ink", "Inks", BrushKind::paint,
               [](B& b) {
                 b.size = 22;
                 b.hardness = 1;
                 b.spacing = 0.03;
                 b.stabilizer = 30;
                 b.roundness = 0.25;
                 b.angle = 45;
                 b.minSize = 0.4;
               }),
      expected("Dry Ink", "Inks", BrushKind::paint,
               [](B& b) {
                 // No size is set here, so Dry Ink is expected at the default of 20.
                 b.spacing = 0.05;
                 b.stabilizer = 20;
                 b.texture = 0.6;
                 b.textureScale = 1.6;
               }),
      expected("Pixel Eraser", "Erasers", BrushKind::erase,
               [](B& b) {
                 b.size = 1;
                 b.hardness = 1;
                 b.spacing = 0.2;
                 b.pressureSize = false;
               }),
  };
  for (const BrushSettings& c : cases) {
    const auto found = BrushLibrary::named(c.name);
    ASSERT_TRUE(found.has_value()) << c.name;
    EXPECT_EQ(*found, c) << c.name << "\n  is " << found->toJson().dump();
  }
  const auto& list = BrushLibrary::builtIn();
  const auto widest = std::max_element(
      list.begin(), list.end(), [](const B& a, const B& b) { return a.spacing < b.spacing; });
  EXPECT_EQ(widest->name, "Splatter");
  EXPECT_EQ(widest->spacing, 0.6);
}

// Goes through text rather than comparing Json values, so number formatting and parsing are
// covered as well as the field mapping.
TEST(BrushLibraryTest, EveryBuiltInSurvivesTheStoredForm) {
  for (const BrushSettings& settings : BrushLibrary::builtIn()) {
    const std::string text = settings.toJson().dump();
    EXPECT_EQ(BrushSettings::fromJson(parseJson(text)), settings) << text;
  }
}

TEST(BrushLibraryTest, AStoredCopyWithoutIdentifierKeepsTheBuiltInsIdentifier) {
  for (const BrushSettings& settings : BrushLibrary::builtIn()) {
    Json stored = settings.toJson();
    // With the key gone, or null as below, decoding derives the identifier again from category and
    // name, which gives the built-in's own value.
    stored.erase("id");
    EXPECT_EQ(BrushSettings::fromJson(stored), settings) << settings.name;
    stored["id"] = nullptr;
    EXPECT_EQ(BrushSettings::fromJson(stored).id, settings.id) << settings.name;
  }
  // A brush the user names like a built-in one is the same brush, but not the built-in.
  const BrushSettings mine("Soft Round", "Round Brushes", BrushKind::paint, std::nullopt);
  const auto builtIn = BrushLibrary::named("Soft Round");
  EXPECT_EQ(mine.id, builtIn->id);
  // The identifiers agree, yet the records differ: mine has the default size 20 and isBuiltIn
  // false, the library's has 60 and true.
  EXPECT_NE(mine, *builtIn);
}

TEST(BrushLibraryTest, ConcurrentUseSeesOneList) {
  // Sized before the threads start, so each can write its own slot without a lock and without the
  // storage moving.
  std::vector<const std::vector<BrushSettings>*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] {
      seen[i] = &BrushLibrary::builtIn();
      EXPECT_TRUE(BrushLibrary::named("Soft Eraser").has_value());
    });
  }
  // Joining orders the writes to seen before the reads below, and a std::thread destroyed while
  // still joinable would end the program.
  for (std::thread& thread : threads) thread.join();
  for (const auto* list : seen) {
    // Compares addresses, not contents: equal but separate lists would fail.
    EXPECT_EQ(list, &BrushLibrary::builtIn());
  }
  EXPECT_EQ(BrushLibrary::builtIn().size(), 33u);
}

}  // namespace
}  // namespace lumatel
