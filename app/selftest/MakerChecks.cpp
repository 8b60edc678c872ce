/*
 * Reads the maker's naming from the kit and judges given texts against it with plain
 * case-sensitive substring searches.
 */
#include "app/selftest/MakerChecks.h"

#include "app/kit/QaroKit.h"
#include "app/kit/QaroMaker.h"

namespace lumatel::LumatelSelfTest {

MakerNaming kitMaker() {
  const QString firm = QaroKitHost::creditName();
  return {firm, firm.section(u' ', 0, 0, QString::SectionSkipEmpty), QaroMaker::webAddress()};
}

bool noBareName(const QString& helpText, const MakerNaming& maker) {
  if (maker.nameWord.isEmpty()) return false;
  QString rest = helpText;
  // The full name goes first: kitMaker() takes the name word from it, so a proper mention would
  // otherwise count as a bare one.
  if (!maker.firmName.isEmpty()) rest.remove(maker.firmName, Qt::CaseSensitive);
  return !rest.contains(maker.nameWord, Qt::CaseSensitive);
}

bool creditsMaker(const QString& creditLine, const QUrl& creditURL, const MakerNaming& maker) {
  return !maker.firmName.isEmpty() && creditLine.contains(maker.firmName, Qt::CaseSensitive) &&
         creditURL.toString() == maker.webAddress.toString();
}

}  // namespace lumatel::LumatelSelfTest
