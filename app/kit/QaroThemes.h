// The theme registry: the six built-in themes, the extras a host registers at start-up, and
// the user's choice, kept in the settings store under "qaro.theme".
#pragma once

#include <QList>
#include <QString>

#include "app/kit/QaroTheme.h"

namespace lumatel::QaroThemes {

// The settings key of the chosen theme's id.
inline const QString key = QStringLiteral("qaro.theme");

// The id drawn while nothing (or an unknown id) is stored. Nothing in this program changes it.
extern QString defaultID;

// The six built-in themes, in menu order.
const QList<QaroTheme>& builtIn();
// The built-in themes, then the extras in the order they were registered; built on each read.
QList<QaroTheme> all();

// Appends each theme whose id is not taken yet (exact, case-sensitive); a taken id, built-in
// or registered before or earlier in the same list, is skipped without a word.
void registerThemes(const QList<QaroTheme>& themes);
// Forgets every registered extra (tests and the self-test start from the built-in six).
void clearExtras();

// The stored id, unchanged even when no theme has it; `defaultID` while nothing (or no text)
// is stored.
QString currentID();
// Stores the id as text, without checking that a theme has it.
void setCurrentID(const QString& id);

// The theme with this id; else the default theme; else the first built-in.
QaroTheme named(const QString& id);
// The theme of currentID(), read afresh.
QaroTheme current();

}  // namespace lumatel::QaroThemes
