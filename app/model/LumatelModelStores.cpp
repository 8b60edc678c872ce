// The default brushes and retouch settings, and the stored brush, retouch and tool settings.
#include "app/model/LumatelModel.h"
#include "app/model/StoredJson.h"
#include "engine/paint/BrushLibrary.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {

namespace {

// A JSON object of records by key; any entry that does not decode fails the whole object.
template <class Record>
std::map<std::string, Record> decodeTable(const Json& json) {
  const Json& object = requireObject(json, "a table of settings");
  std::map<std::string, Record> table;
  for (const auto& [key, value] : object.items()) {
    table.insert_or_assign(key, decodeJson<Record>(value));
  }
  return table;
}

template <class Record>
Json encodeTable(const std::map<std::string, Record>& table) {
  Json object = Json::object();
  for (const auto& [key, record] : table) object[key] = encodeJson(record);
  return object;
}

// The stored table under the key, or nothing when it is missing or unreadable.
template <class Record>
std::optional<std::map<std::string, Record>> storedTable(const QString& key) {
  const std::optional<Json> stored = readStoredJson(key);
  if (!stored) return std::nullopt;
  try {
    return decodeTable<Record>(*stored);
  } catch (const JsonDecodeError&) {
    return std::nullopt;
  }
}

template <class Record>
void mergeInto(std::map<std::string, Record>& table, std::map<std::string, Record> stored) {
  for (auto& [key, record] : stored) table.insert_or_assign(key, std::move(record));
}

BrushSettings builtInBrush(std::string_view name) {
  // The three names are built-in brushes of the library.
  return BrushLibrary::named(name).value();
}

}  // namespace

BrushSettings LumatelModel::defaultBrush(Tool tool) {
  switch (tool) {
    case Tool::smudge:
      return builtInBrush("Smudge");
    case Tool::eraser: {
      BrushSettings eraser = builtInBrush("Soft Eraser");
      eraser.size = 60;
      return eraser;
    }
    default: {
      BrushSettings brush = builtInBrush("Soft Round");
      brush.size = 40;
      return brush;
    }
  }
}

RetouchSettings LumatelModel::defaultRetouch(RetouchKind kind) {
  return RetouchSettings::starting(kind);
}

void LumatelModel::loadToolSettings() {
  if (auto stored = storedTable<BrushSettings>(kBrushesKey)) {
    updateBrushes([&](Brushes& brushes) { mergeInto(brushes, std::move(*stored)); });
  }
  if (auto stored = storedTable<RetouchSettings>(kRetouchKey)) {
    updateRetouch([&](RetouchTable& retouch) { mergeInto(retouch, std::move(*stored)); });
  }
  if (const auto text = UserDefaults::standard().string(kToolKey)) {
    if (const auto tool = enumFromRawValue<Tool>(text->toStdString())) setTool(*tool);
  }
}

void LumatelModel::saveToolSettings() {
  writeStoredJson(kBrushesKey, [this] { return encodeTable(brushes_); });
  writeStoredJson(kRetouchKey, [this] { return encodeTable(retouch_); });
  UserDefaults::standard().setString(
      kToolKey, QString::fromUtf8(rawValue(tool_).data(), rawValue(tool_).size()));
}

}  // namespace lumatel
