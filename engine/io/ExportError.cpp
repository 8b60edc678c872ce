/*
 * Builds the three picture-file errors, each pairing a kind that code can test with a finished
 * message for the user; only an encoding failure carries a format name, which its message repeats.
 */
#include "engine/io/ExportError.h"

namespace lumatel {

ExportError ExportError::cannotEncode(const std::string& formatName) {
  return ExportError(Kind::cannotEncode, formatName,
                     "The picture could not be saved as " + formatName + ".");
}

ExportError ExportError::cannotRead() {
  return ExportError(
      Kind::cannotRead, "",
      "This picture could not be opened. It may be damaged or in a format the system cannot read.");
}

ExportError ExportError::tooLarge() {
  return ExportError(Kind::tooLarge, "",
                     "This picture is larger than Lumatel can open (30,000 × 30,000 pixels).");
}

}  // namespace lumatel
