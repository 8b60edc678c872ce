/*
 * Turns a help body into typed blocks, one for each line that is not blank.
 */
#include "app/kit/QaroHelpMarkup.h"

#include <QStringList>

namespace lumatel {
namespace {

// QString::trimmed would also take line breaks and other control characters.
bool isSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

}  // namespace

QString trimmedOfSpaces(const QString& text) {
  qsizetype start = 0, end = text.size();
  while (start < end && isSpace(text[start])) ++start;
  while (end > start && isSpace(text[end - 1])) --end;
  // For " a b " start is 1 and end is 4, which gives "a b"; a text of spaces alone ends with start
  // equal to end and gives an empty string.
  return text.mid(start, end - start);
}

std::vector<HelpBlock> helpBlocks(const QString& body) {
  std::vector<HelpBlock> blocks;
  for (const QString& raw : body.split(u'\n')) {
    const QString line = trimmedOfSpaces(raw);
    if (line.isEmpty()) continue;
    // The space belongs to the marker: "##Title" is a paragraph, and so is a lone "## ", whose
    // space the trim has already taken.
    if (line.startsWith(QStringLiteral("## "))) {
      blocks.push_back({HelpBlock::Kind::heading, line.mid(3)});
    } else if (line.startsWith(QStringLiteral("• "))) {
      blocks.push_back({HelpBlock::Kind::bullet, line.mid(2)});
    } else {
      blocks.push_back({HelpBlock::Kind::paragraph, line});
    }
  }
  return blocks;
}

}  // namespace lumatel
