/*
 * Compares and cuts UTF-8 text by converting it to QString and using Qt's normalization and
 * boundary tables.
 */
#include "platform/foundation/UnicodeText.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace lumatel {
namespace {

QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

bool canonicallyEquivalent(std::string_view a, std::string_view b) {
  // Equal bytes need no conversion or normalization.
  if (a == b) return true;
  return fromUtf8(a).normalized(QString::NormalizationForm_D) ==
         fromUtf8(b).normalized(QString::NormalizationForm_D);
}

std::string firstGraphemes(std::string_view text, std::size_t count) {
  const QString string = fromUtf8(text);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
  qsizetype end = 0;
  for (std::size_t taken = 0; taken < count; ++taken) {
    const qsizetype next = finder.toNextBoundary();
    // The finder returns -1 past the end, so a text with fewer graphemes than count comes back
    // whole.
    if (next < 0) break;
    end = next;
  }
  // end counts UTF-16 units, as left does, not bytes of the input.
  return string.left(end).toStdString();
}

}  // namespace lumatel
