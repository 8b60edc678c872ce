/*
 * Recases the text in one pass, with a flag that separators raise and the next letter or digit
 * lowers. A digit uses up the word start, so "3d" stays "3d".
 */
#include "app/panels/CapitalizedWords.h"

namespace lumatel {

QString capitalizedWords(std::string_view raw) {
  QString text = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
  bool startsWord = true;
  for (QChar& c : text) {
    if (c.isLetterOrNumber()) {
      c = startsWord ? c.toUpper() : c.toLower();
      startsWord = false;
    } else {
      startsWord = true;
    }
  }
  return text;
}

}  // namespace lumatel
