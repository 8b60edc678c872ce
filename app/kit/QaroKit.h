// The kit's entry point and its host settings: the application's name, the kit colours, the
// help hook and the maker's credit, read by every kit view as it builds.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/kit/QaroHelpTopic.h"
#include "app/kit/QaroTheme.h"

namespace lumatel {

namespace QaroKit {

inline const QString version = QStringLiteral("2.0.3");

// Called once at start-up, before any window: sets the application's name (the product name
// "Lumatel" when none is given), replaces the help topics and registers the extra themes.
// With a QApplication running, it also sets the kit's style, palette and font app-wide.
void install(const std::optional<QString>& appName, const QList<QaroHelpTopic>& helpTopics = {},
             const QList<QaroTheme>& extraThemes = {});

}  // namespace QaroKit

namespace QaroKitHost {

// The kit colours; the default derives them from the current theme at each call.
extern std::function<QaKitTheme()> theme;
// Opens the help at a page; the default forwards to QaroHelp::show.
extern std::function<void(const QString& page)> showHelp;

// The application's name. Until install sets it, the first read takes the application's
// display name (which falls back to its name and then to the executable's), or "Qaro App"
// when all of them are empty.
QString appName();
// Sets the name; nothing returns to the first-read rule above.
void setAppName(const std::optional<QString>& name);

QString creditName();
QUrl creditURL();

}  // namespace QaroKitHost

// The kit's one shared object: the kit colours, read at each access.
class QaUI : public QObject {
  Q_OBJECT

 public:
  static QaUI& shared();
  QaKitTheme theme() const;

 private:
  QaUI() = default;
};

// A plain kit root around `content`: the kit's background colour behind it and the dark
// palette, without watching the theme (QaroThemeRoot does that).
QWidget* qaroRoot(QWidget* content, QWidget* parent = nullptr);

}  // namespace lumatel
