// The screenshot generator of the executable (`lumatel --snapshots FOLDER`).
#pragma once

#include <filesystem>

namespace lumatel::ScreenSnapshots {

// Writes the numbered PNG screenshots into `folder` (an absolute path; made when missing),
// printing one line per file, and returns the exit status: 0 when at least one was written,
// 1 when none was.
int run(const std::filesystem::path& folder);

}  // namespace lumatel::ScreenSnapshots
