// The files opened or saved lately, newest first, kept in the settings store for the Open
// Recent menu.
#pragma once

#include <QString>
#include <cstddef>
#include <filesystem>
#include <vector>

namespace lumatel::RecentDocuments {

inline const QString kKey = QStringLiteral("qaro.lt.recent");
inline constexpr std::size_t kLimit = 10;

// The stored list, newest first, at most kLimit files; empty when nothing readable is stored.
std::vector<std::filesystem::path> list();
// Puts the file (made absolute) at the front, removing an earlier entry of it and the oldest
// beyond kLimit.
void note(const std::filesystem::path& file);
void clear();

}  // namespace lumatel::RecentDocuments
