// The About window: the application's icon, name and version, the maker's credit and web
// site and the copyright line, in the current theme. One window for the life of the process;
// closing it hides it.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace lumatel::QaroAbout {

// Lines a host shows under the version; none in this program.
extern QStringList extraLines;

// "Version <short version>" ("1.0" when there is none), then " (<build>)" when there is a
// build number; an empty value counts as absent.
QString versionText(const QString& shortVersion, const QString& build);
// versionText of the application's version and the build number of this build.
QString version();
// "by <maker's name> (<initialism>)".
QString creditLine();
// "© <this year> <maker's name>".
QString copyrightLine();

// Opens the About window, or brings it forward with its content built again.
void show();
// The window once opened; nullptr before.
QWidget* window();

}  // namespace lumatel::QaroAbout

namespace lumatel {

// The content of the About window.
class QaroAboutView : public QWidget {
  Q_OBJECT

 public:
  explicit QaroAboutView(QWidget* parent = nullptr);
};

}  // namespace lumatel
