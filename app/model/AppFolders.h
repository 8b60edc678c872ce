// The application's folders on disk: the base folder "Lumatel" in the user's data folder
// (~/.local/share/Lumatel) and the recovery folder "Autosave" inside it.
#pragma once

#include <filesystem>
#include <optional>

namespace lumatel::AppFolders {

// Replaces the base folder while set (the self-test points it at a folder of its own). Safe to
// read and write from any thread.
std::optional<std::filesystem::path> baseOverride();
void setBaseOverride(std::optional<std::filesystem::path> folder);

// The override unchanged when there is one (nothing is created); otherwise the folder
// "Lumatel" in the user's data folder (in the temporary folder when the system names none),
// created when missing. A folder that cannot be created is returned all the same: the reads
// and writes inside it report their own failures.
std::filesystem::path base();
// base() + "Autosave", created with any missing folders above it when missing.
std::filesystem::path autosave();

}  // namespace lumatel::AppFolders
