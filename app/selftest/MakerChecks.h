// How the interface group judges the maker's naming: the help never names the maker by its bare
// name word, and the About window's credit line names the full firm name with the right link.
#pragma once

#include <QString>
#include <QUrl>

namespace lumatel::LumatelSelfTest {

struct MakerNaming {
  QString firmName;  // the full firm name, as the credits write it
  QString nameWord;  // the word a bare mention would use
  QUrl webAddress;
};

// The kit's maker setting: its firm name, the firm name's first word and its web address.
MakerNaming kitMaker();

// The help text, once every occurrence of the firm name is removed, does not hold the name word
// (case-sensitive). An empty name word is held by every text, so it never passes.
bool noBareName(const QString& helpText, const MakerNaming& maker);
// The credit line holds the firm name and the link is the maker's web address. An empty firm
// name fails: every text would hold it.
bool creditsMaker(const QString& creditLine, const QUrl& creditURL, const MakerNaming& maker);

}  // namespace lumatel::LumatelSelfTest
