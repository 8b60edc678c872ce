/*
 * Builds the messages for files that cannot be opened, each paired with the Kind that lets callers
 * tell the cases apart without reading the text. The constructor is private, so these functions
 * are the way to make one.
 */
#include "app/model/OpenError.h"

namespace lumatel {
namespace {

// Takes the last path component only: /home/pictures/cat.png is shown as “cat.png”, without its
// folders.
std::string quoted(const std::filesystem::path& file) {
  return "\u201C" + file.filename().string() + "\u201D";
}

}  // namespace

OpenError OpenError::missing(const std::filesystem::path& file) {
  return OpenError(Kind::missing, "The file " + quoted(file) +
                                      " does not exist. It may have been moved, renamed or "
                                      "deleted.");
}

OpenError OpenError::folder(const std::filesystem::path& file) {
  return OpenError(Kind::folder, quoted(file) + " is a folder, not a picture file.");
}

OpenError OpenError::noPermission(const std::filesystem::path& file) {
  return OpenError(Kind::noPermission, "The file " + quoted(file) +
                                           " could not be opened because you don't have "
                                           "permission to read it.");
}

OpenError OpenError::unreadable(const std::filesystem::path& file) {
  return OpenError(Kind::unreadable, "The file " + quoted(file) + " could not be read.");
}

}  // namespace lumatel
