// The help's line mark-up: a body is split at line feeds, each line trimmed of spaces, tabs and
// the other Unicode space separators (never of line breaks), and read as a heading ("## "), a
// bullet ("• ") or a paragraph; blank lines only separate.
#pragma once

#include <QString>
#include <vector>

namespace lumatel {

struct HelpBlock {
  enum class Kind { heading, bullet, paragraph };
  Kind kind;
  QString text;

  friend bool operator==(const HelpBlock&, const HelpBlock&) = default;
};

// `text` without spaces, tabs and Unicode space separators (category Zs) at either end.
QString trimmedOfSpaces(const QString& text);

// The blocks of a body, in order.
std::vector<HelpBlock> helpBlocks(const QString& body);

}  // namespace lumatel
