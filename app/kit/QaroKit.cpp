/*
 * Keeps the host settings as replaceable functions and a stored name, fills them at start-up and
 * builds plain roots. Colours are read through the theme hook, so replacing it affects QaUI at the
 * next read and roots built afterwards.
 */
#include "app/kit/QaroKit.h"

#include <QGuiApplication>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/KitAppearance.h"
#include "app/kit/QaroHelp.h"
#include "app/kit/QaroMaker.h"
#include "app/kit/QaroThemes.h"

namespace lumatel {

namespace QaroKitHost {
namespace {

// A static inside a function is made at first use, so static initialisers elsewhere can read the
// name early.
std::optional<QString>& storedAppName() {
  static std::optional<QString> name;
  return name;
}

}  // namespace

std::function<QaKitTheme()> theme = [] { return QaroThemes::current().kitTheme(); };

std::function<void(const QString&)> showHelp = [](const QString& page) { QaroHelp::show(page); };

QString appName() {
  auto& name = storedAppName();
  // The fallback is stored too: a display name changed later goes unnoticed until setAppName
  // clears the stored one.
  if (!name) {
    const QString display = QGuiApplication::applicationDisplayName();
    name = display.isEmpty() ? QStringLiteral("Qaro App") : display;
  }
  return *name;
}

void setAppName(const std::optional<QString>& name) { storedAppName() = name; }

QString creditName() { return QaroMaker::name(); }

QUrl creditURL() { return QaroMaker::webAddress(); }

}  // namespace QaroKitHost

void QaroKit::install(const std::optional<QString>& appName, const QList<QaroHelpTopic>& helpTopics,
                      const QList<QaroTheme>& extraThemes) {
  // Only a missing name gives the default; an empty string is kept.
  QaroKitHost::setAppName(appName.value_or(QStringLiteral("Lumatel")));
  QaroHelp::topics = helpTopics;
  QaroThemes::registerThemes(extraThemes);
  Kit::applyAppearance();
}

QaUI& QaUI::shared() {
  static QaUI* instance = new QaUI;  // lives for the whole process
  return *instance;
}

QaKitTheme QaUI::theme() const { return QaroKitHost::theme(); }

namespace {

class PlainRoot : public QWidget {
 public:
  explicit PlainRoot(QWidget* parent) : QWidget(parent) {
    setPalette(Kit::darkPalette(QaroKitHost::theme()));
    background_ = QaroKitHost::theme().bg;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
  }

 private:
  QColor background_;
};

}  // namespace

QWidget* qaroRoot(QWidget* content, QWidget* parent) {
  auto* root = new PlainRoot(parent);
  auto* layout = new QVBoxLayout(root);
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout makes `content` a child of the root, which then deletes it.
  layout->addWidget(content);
  return root;
}

}  // namespace lumatel
