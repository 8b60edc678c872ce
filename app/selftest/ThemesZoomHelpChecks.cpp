// The interface group: every built-in theme chosen and remembered with its own accent, the
// interface zoom remembered and held to its range, the help covering every tool, adjustment
// layer and filter and finding topics, and the maker named rightly in the help and in About.
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/kit/Look.h"
#include "app/kit/QaZoom.h"
#include "app/kit/QaroAbout.h"
#include "app/kit/QaroHelp.h"
#include "app/kit/QaroKit.h"
#include "app/kit/QaroThemes.h"
#include "app/model/Tool.h"
#include "app/selftest/CheckText.h"
#include "app/selftest/MakerChecks.h"
#include "app/selftest/SelfTestGroups.h"
#include "app/window/LumatelHelp.h"
#include "engine/core/AdjustmentType.h"
#include "engine/core/FilterCatalog.h"

namespace lumatel::LumatelSelfTest {
namespace {

// The part of the name before the first separator found, tried in order.
QString keyOf(std::string_view name, std::initializer_list<const char*> separators) {
  // Each separator cuts what the earlier ones left. With " (" and " /", the name "A / B (c)"
  // becomes "A / B" and then "A"; a name with neither is kept whole.
  QString key = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  for (const char* separator : separators) {
    const qsizetype at = key.indexOf(QString::fromUtf8(separator));
    if (at >= 0) key.truncate(at);
  }
  return key;
}

// The space and the line break keep the last word of one part from running into the first of the
// next, which could hide a name or create a false match. Topics must be installed before this is
// called.
QString helpText() {
  QStringList parts;
  for (const QaroHelpTopic& topic : QaroHelp::allTopics()) parts << topic.title + u' ' + topic.body;
  return parts.join(u'\n');
}

void themes(STest& t) {
  const QList<QaroTheme>& builtIn = QaroThemes::builtIn();
  QStringList names;
  for (const QaroTheme& theme : builtIn) names << theme.name();
  t.check(builtIn.size() == 6, "Six themes: " + names.join(", ").toStdString());

  QSet<QString> accents;
  // The look is read right after each theme is chosen, so the accent collected belongs to that
  // theme. Choosing goes on through the whole list, which leaves the last theme current.
  for (const QaroTheme& theme : builtIn) {
    QaroThemes::setCurrentID(theme.id());
    t.check(QaroThemes::current().id() == theme.id(),
            "Theme \"" + theme.name().toStdString() + "\" is chosen and remembered");
    accents.insert(Look::current().accent.color().name(QColor::HexArgb));
  }
  // A set drops duplicates: if two of six themes shared an accent, five would remain. The colour
  // names include alpha, so accents that differ only in opacity count as different.
  t.check(accents.size() == 6, "Each theme gives the chrome look its own accent color");
}

void zoom(STest& t) {
  QaZoom::setValue(1.3);
  t.check(std::abs(QaZoom::value() - 1.3) < 0.001, "Interface zoom 130% is remembered");
  QaZoom::setValue(5.0);
  t.check(QaZoom::value() == 2.0, "Interface zoom stops at 200%");
  QaZoom::setValue(0.2);
  t.check(QaZoom::value() == 0.85, "Interface zoom stops at 85%");
}

void help(STest& t, const QString& text) {
  std::vector<std::string> missingTools;
  for (const Tool tool : allCases<Tool>()) {
    // Only the part before a bracket has to occur, in any letter case, because running text may
    // write a tool's name in lower case. The list of missing tools still gets the full name.
    if (!text.contains(keyOf(toolName(tool), {" ("}), Qt::CaseInsensitive)) {
      missingTools.emplace_back(toolName(tool));
    }
  }
  t.check(missingTools.empty(),
          "Help explains every tool (" + std::to_string(allCases<Tool>().size()) + " tools)" +
              (missingTools.empty() ? "" : " — missing: " + quotedList(missingTools)));

  bool everyKind = true;
  for (const AdjustmentType type : allCases<AdjustmentType>()) {
    // For a name of the form "A/B", finding "A" is enough. After the first miss the && skips the
    // remaining searches, and the message gives just the number of kinds.
    everyKind = everyKind && text.contains(keyOf(displayName(type), {"/"}), Qt::CaseSensitive);
  }
  t.check(everyKind, "Help explains every adjustment layer (" +
                         std::to_string(allCases<AdjustmentType>().size()) + ")");

  std::vector<std::string> missingFilters;
  for (const FilterDef& filter : FilterCatalog::all()) {
    // Letter case counts here, unlike for tools, so an ordinary lower-case word in the text does
    // not pass for a filter's name.
    if (!text.contains(keyOf(filter.name, {" (", " /"}), Qt::CaseSensitive)) {
      missingFilters.push_back(filter.name);
    }
  }
  t.check(missingFilters.empty(),
          "Help lists every filter (" + std::to_string(FilterCatalog::all().size()) + ")" +
              (missingFilters.empty() ? "" : " — missing " + quotedList(missingFilters)));

  const QList<QaroHelpTopic> heal = QaroHelp::search("heal");
  const QList<QaroHelpTopic> psd = QaroHelp::search("PSD");
  const bool filesFound = std::any_of(psd.begin(), psd.end(), [](const QaroHelpTopic& topic) {
    return topic.id == QStringLiteral("files");
  });
  // For "heal" the ranking matters: the retouch topic must come first. For "PSD" the files topic
  // may stand anywhere among the results. The empty test guards front(), which needs at least one
  // element.
  t.check(!heal.isEmpty() && heal.front().id == QStringLiteral("retouch") && filesFound,
          "Help search finds topics");
}

}  // namespace

void themesZoomHelp(STest& t) {
  themes(t);
  zoom(t);
  // Must precede helpText() and the searches inside help(), since both work on the installed
  // topics. The theme and zoom checks above do not use them.
  QaroHelp::topics = LumatelHelp::topics();
  const QString text = helpText();
  help(t, text);

  // The same naming data drives the help check, the About check and the wording of both messages,
  // so they cannot disagree about the name.
  const MakerNaming maker = kitMaker();
  const std::string word = maker.nameWord.toStdString();
  t.check(noBareName(text, maker), "No bare \"" + word + "\" anywhere in Help");
  t.check(creditsMaker(QaroAbout::creditLine(), QaroKitHost::creditURL(), maker),
          "About credits " + word + " with the link");
}

}  // namespace lumatel::LumatelSelfTest
