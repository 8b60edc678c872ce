/*
 * Keeps no list in memory: note() reads the stored one through list(), reorders it and writes the
 * whole array back.
 */
#include "app/model/RecentDocuments.h"

#include <algorithm>

#include "app/model/StoredJson.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel::RecentDocuments {

std::vector<std::filesystem::path> list() {
  std::vector<std::filesystem::path> files;
  const std::optional<Json> stored = readStoredJson(kKey);
  if (!stored) return files;
  try {
    for (const std::string& path : decodeJson<std::vector<std::string>>(*stored)) {
      if (path.empty() || files.size() == kLimit) continue;
      files.emplace_back(path);
    }
  } catch (const JsonDecodeError&) {
    files.clear();
  }
  return files;
}

void note(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(file, error);
  if (error) absolute = file;
  // Entries are compared as path text, so "/a/./b.png" must first become "/a/b.png" for the erase
  // below to find its earlier entry. Symbolic links are not resolved: a link and its target stay
  // separate entries.
  absolute = absolute.lexically_normal();
  std::vector<std::filesystem::path> files = list();
  std::erase(files, absolute);
  files.insert(files.begin(), absolute);
  if (files.size() > kLimit) files.resize(kLimit);
  writeStoredJson(kKey, [&] {
    Json paths = Json::array();
    for (const std::filesystem::path& path : files) paths.push_back(path.string());
    return paths;
  });
}

void clear() { UserDefaults::standard().remove(kKey); }

}  // namespace lumatel::RecentDocuments
