/*
 * Checks what preferences, tool settings and recent documents make of the stored settings, well
 * formed or not, and what they write back. The tests put raw values under a store's key or save
 * through the classes themselves, then load again and compare. All of this goes through the one
 * shared UserDefaults::standard(), so FreshSettings has to come before anything is stored, once
 * for each case where a test runs a table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/model/RecentDocuments.h"
#include "app/model/tests/ModelTestSupport.h"
#include "engine/paint/BrushLibrary.h"

namespace lumatel {
namespace {

UserDefaults& store() { return UserDefaults::standard(); }

// Valid JSON padded with blanks to just over the size the stores read.
QByteArray oversized(const QByteArray& json) {
  // Blanks after a JSON value are legal, so only the size can be the reason for a refusal: the
  // padding alone is 1 << 20 = 1,048,576 bytes, and the JSON comes on top.
  return json + QByteArray(static_cast<qsizetype>(1 << 20), ' ');
}

TEST(StoresTest, PreferencesLoadOnlyWhenEveryMemberIsThereWithItsType) {
  const Prefs defaults;
  struct Case {
    std::string name;
    // Kept as a function and called after FreshSettings is made, so that the value lands in the
    // settings of its own case and not while the table is built.
    std::function<void()> stored;
    Prefs loads;
  };
  const auto data = [](const char* json) { return [=] { store().setData(Prefs::key, json); }; };
  // Loading is all or nothing: one missing or mistyped member gives the defaults for all three,
  // while an unknown member is ignored. Types are not converted, so 0 is no Bool and true is no
  // number.
  const Case cases[] = {
      {"nothing stored", [] {}, defaults},
      {"every member", data(R"({"autosaveSeconds":30.5,"checkerSize":16,"showRulersHint":false})"),
       Prefs{30.5, 16, false}},
      {"an extra member",
       data(R"({"autosaveSeconds":30,"checkerSize":16,"showRulersHint":false,"zoom":2})"),
       Prefs{30, 16, false}},
      {"a member missing", data(R"({"autosaveSeconds":30,"checkerSize":16})"), defaults},
      {"a number given as text",
       data(R"({"autosaveSeconds":30,"checkerSize":"16","showRulersHint":false})"), defaults},
      {"a Bool given as a number",
       data(R"({"autosaveSeconds":30,"checkerSize":16,"showRulersHint":0})"), defaults},
      {"a number given as a Bool",
       data(R"({"autosaveSeconds":true,"checkerSize":16,"showRulersHint":false})"), defaults},
      {"malformed JSON", data(R"({"autosaveSeconds":30,)"), defaults},
      {"a list, not a record", data("[30,16,false]"), defaults},
      {"text instead of data",
       [] {
         // The same JSON would load if stored as data; as a string it is not read.
         store().setString(Prefs::key,
                           R"({"autosaveSeconds":30,"checkerSize":16,"showRulersHint":false})");
       },
       defaults},
      {"over a megabyte",
       [] {
         store().setData(Prefs::key, oversized(R"({"autosaveSeconds":30,"checkerSize":16,)"
                                               R"("showRulersHint":false})"));
       },
       defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSettings settings;
    c.stored();
    EXPECT_EQ(Prefs::load(), c.loads);
  }
}

TEST(StoresTest, PreferencesThatCannotBeEncodedLeaveTheStoredOnes) {
  FreshSettings settings;
  const Prefs stored{45, 8, false};
  stored.save();
  EXPECT_EQ(Prefs::load(), stored);
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    // JSON has no form for NaN or infinity. The other two members differ from the stored ones as
    // well, so even a partly written record would show.
    Prefs{bad, 10, true}.save();
    EXPECT_EQ(Prefs::load(), stored);
  }
}

TEST(StoresTest, StoredToolSettingsMergeOverTheDefaultsByKey) {
  BrushSettings smallEraser = LumatelModel::defaultBrush(Tool::eraser);
  smallEraser.size = 12;
  RetouchSettings softClone = RetouchSettings::starting(RetouchKind::clone);
  softClone.hardness = 0.1;
  // The capture copies the Json itself, not the reference, because the argument is a temporary
  // that is gone before the case runs.
  const auto brushes = [](const Json& json) {
    return
        [=] { store().setData(LumatelModel::kBrushesKey, QByteArray::fromStdString(json.dump())); };
  };
  const auto retouch = [](const Json& json) {
    return
        [=] { store().setData(LumatelModel::kRetouchKey, QByteArray::fromStdString(json.dump())); };
  };
  struct Case {
    std::string name;
    std::function<void()> stored;
    std::vector<std::string> brushKeys;
    double eraserSize;
    double cloneHardness;
  };
  const std::vector<std::string> three{"brush", "eraser", "smudge"};
  // Merging is by key, not by member. An eraser stored as an empty object replaces the default one
  // and comes back with size 20, not the eraser's own 60. Brush keys the model does not start with
  // are kept. One mistyped retouch entry discards the whole stored table, so the valid clone
  // beside it falls back to 0.6 too.
  const Case cases[] = {
      {"nothing stored", [] {}, three, 60, 0.6},
      {"only an eraser", brushes(Json{{"eraser", smallEraser.toJson()}}), three, 12, 0.6},
      {"an extra key",
       brushes(Json{{"clone", smallEraser.toJson()}}),
       {"brush", "clone", "eraser", "smudge"},
       60,
       0.6},
      {"a brush of missing values, tolerated", brushes(Json{{"eraser", Json::object()}}), three, 20,
       0.6},
      {"brushes that are no records", brushes(Json{{"eraser", 12}}), three, 60, 0.6},
      {"brushes that are not JSON",
       [] { store().setData(LumatelModel::kBrushesKey, "eraser: 12"); }, three, 60, 0.6},
      {"brushes stored as text",
       [] { store().setString(LumatelModel::kBrushesKey, R"({"eraser":{"size":12}})"); }, three, 60,
       0.6},
      {"brushes over a megabyte",
       [] { store().setData(LumatelModel::kBrushesKey, oversized(R"({"eraser":{"size":12}})")); },
       three, 60, 0.6},
      {"a soft clone", retouch(Json{{"clone", softClone.toJson()}}), three, 60, 0.1},
      {"retouch settings with one mistyped entry",
       retouch(
           Json{{"clone", softClone.toJson()}, {"heal", Json{{"kind", "heal"}, {"size", "big"}}}}),
       three, 60, 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSettings settings;
    c.stored();
    // The constructor reads the settings, so the model can only be made after the case has stored
    // its value.
    const LumatelModel model;
    std::vector<std::string> keys;
    for (const auto& [key, brush] : model.brushes()) keys.push_back(key);
    EXPECT_EQ(keys, c.brushKeys);
    EXPECT_EQ(model.brushes().at("eraser").size, c.eraserSize);
    // No case stores "brush" or, further down, "sharpen", so both must still equal their defaults,
    // whatever was read for the other keys.
    EXPECT_EQ(model.brushes().at("brush"), LumatelModel::defaultBrush(Tool::brush));
    EXPECT_EQ(model.retouch().size(), 8u);
    EXPECT_EQ(model.retouch().at("clone").hardness, c.cloneHardness);
    EXPECT_EQ(model.retouch().at("sharpen"), RetouchSettings::starting(RetouchKind::sharpen));
  }
}

TEST(StoresTest, TheStoredToolIsRestoredThroughItsSetter) {
  struct Case {
    std::string stored;
    Tool tool;
    std::string status;
    bool writesBack;
  };
  // Names are matched exactly, so "Eyedropper" counts as unknown and leaves the move tool. A
  // stored "move" is the tool the model has anyway, so nothing changes and nothing is written.
  const Case cases[] = {
      {"eyedropper", Tool::eyedropper, "Click to pick a color from the picture.", true},
      {"move", Tool::move, "", false},
      {"Eyedropper", Tool::move, "", false},
      {"", Tool::move, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stored \"" + c.stored + "\"");
    FreshSettings settings;
    store().setString(LumatelModel::kToolKey, QString::fromStdString(c.stored));
    // Made after the line above, so that the test's own write of the tool is not among the
    // recorded keys.
    WrittenKeys written;
    const LumatelModel model;
    EXPECT_EQ(model.tool(), c.tool);
    EXPECT_EQ(model.status(), c.status);
    // Restoring another tool writes all three keys back (the tool's own is unchanged).
    const std::vector<std::string> rewritten{"qaro.lt.brushes", "qaro.lt.retouch"};
    EXPECT_EQ(written.keys, c.writesBack ? rewritten : std::vector<std::string>());
  }
}

TEST(StoresTest, SavedToolSettingsLoadBackAndAnUnencodableTableIsSkipped) {
  FreshSettings settings;
  {
    // Each model lives in its own block and is gone before the next one is made, so what the next
    // one knows can only come from the settings.
    LumatelModel model(false);
    model.updateBrushes([](LumatelModel::Brushes& brushes) { brushes.at("brush").size = 77; });
    model.updateRetouch([](LumatelModel::RetouchTable& retouch) {
      retouch.at("dodge").range = ToneRange::highlights;
    });
    model.setTool(Tool::dodge);  // a tool change writes the settings
  }
  {
    const LumatelModel model;
    EXPECT_EQ(model.tool(), Tool::dodge);
    EXPECT_EQ(model.brushes().at("brush").size, 77);
    EXPECT_EQ(model.retouch().at("dodge").range, ToneRange::highlights);
  }
  {
    LumatelModel model(false);
    // NaN makes the brushes impossible to encode. Only that table is skipped: the stored size of
    // 77 survives, while the retouch change and the tool of the same save get through.
    model.updateBrushes([](LumatelModel::Brushes& brushes) {
      brushes.at("brush").size = std::numeric_limits<double>::quiet_NaN();
    });
    model.updateRetouch(
        [](LumatelModel::RetouchTable& retouch) { retouch.at("dodge").strength = 0.9; });
    model.setTool(Tool::burn);
  }
  const LumatelModel model;
  EXPECT_EQ(model.tool(), Tool::burn);
  EXPECT_EQ(model.brushes().at("brush").size, 77) << "the unencodable brushes were written";
  EXPECT_EQ(model.retouch().at("dodge").strength, 0.9);
}

TEST(StoresTest, RecentDocumentsKeepTheTenNewestOnce) {
  FreshSettings settings;
  EXPECT_TRUE(RecentDocuments::list().empty());
  // Twelve notes leave 11 down to 2, as 0 and 1 drop off the end. Noting 5 and then 9 again moves
  // each to the front instead of adding it twice, so the list stays at ten and begins 9, 5, 11,
  // 10, 8.
  for (int i = 0; i < 12; ++i) RecentDocuments::note("/pictures/" + std::to_string(i) + ".jpg");
  RecentDocuments::note("/pictures/5.jpg");
  RecentDocuments::note("/pictures/x/../9.jpg");  // the same file again

  std::vector<std::string> listed;
  for (const auto& path : RecentDocuments::list()) listed.push_back(path.string());
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "/pictures/9.jpg", "/pictures/5.jpg", "/pictures/11.jpg",
                        "/pictures/10.jpg", "/pictures/8.jpg", "/pictures/7.jpg", "/pictures/6.jpg",
                        "/pictures/4.jpg", "/pictures/3.jpg", "/pictures/2.jpg"}));

  // One entry of the wrong type empties the whole list, the valid "/a.jpg" before it included.
  for (const char* bad : {R"(["/a.jpg", 7])", R"({"a":1})", "not json"}) {
    store().setData(RecentDocuments::kKey, bad);
    EXPECT_TRUE(RecentDocuments::list().empty()) << bad;
  }
  // The unreadable data above already lists as empty, so a valid entry is noted first to give
  // clear() something to remove.
  RecentDocuments::note("/a.jpg");
  RecentDocuments::clear();
  EXPECT_TRUE(RecentDocuments::list().empty());
}

}  // namespace
}  // namespace lumatel
