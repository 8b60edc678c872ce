/*
 * Composes the About texts and shows them in a single window that the first show() makes and later
 * calls reuse. Each show() sets the title again and replaces the content with a theme root whose
 * factory makes a QaroAboutView, so name, extra lines and year are current at each opening. The
 * view reads the theme once and hands fixed colours to its texts, so new colours need a new view,
 * not just a repaint.
 */
#include "app/kit/QaroAbout.h"

#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/KitButton.h"
#include "app/kit/KitDivider.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitShadow.h"
#include "app/kit/PaintedText.h"
#include "app/kit/QaroKit.h"
#include "app/kit/QaroMaker.h"
#include "app/kit/QaroThemeRoot.h"

namespace lumatel {

namespace QaroAbout {
namespace {

// The one place that holds the window, shared by show() and window(). The QPointer turns null if
// the window is destroyed, and the next show() then makes another.
QPointer<QWidget>& theWindow() {
  static QPointer<QWidget> window;
  return window;
}

}  // namespace

// Read while a view is being built, so lines added later appear at the next show().
QStringList extraLines;

// An empty version with build "7" gives "Version 1.0 (7)"; "2.1" with an empty build gives
// "Version 2.1".
QString versionText(const QString& shortVersion, const QString& build) {
  QString text =
      QStringLiteral("Version ") + (shortVersion.isEmpty() ? QStringLiteral("1.0") : shortVersion);
  if (!build.isEmpty()) text += QStringLiteral(" (") + build + QLatin1Char(')');
  return text;
}

QString version() {
  return versionText(QCoreApplication::applicationVersion(), QStringLiteral(LUMATEL_BUILD_NUMBER));
}

QString creditLine() {
  // The two-string arg() fills both places in one pass, so a percent sign in the name is not taken
  // for a place marker.
  return QStringLiteral("by %1 (%2)").arg(QaroMaker::name(), QaroMaker::initialism());
}

QString copyrightLine() {
  // The year goes in first: its digits cannot form a marker that the second arg() would fill.
  return QStringLiteral("© %1 %2").arg(QDate::currentDate().year()).arg(QaroMaker::name());
}

QWidget* window() { return theWindow(); }

void show() {
  QPointer<QWidget>& window = theWindow();
  if (!window) {
    window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowCloseButtonHint);
    // Closing must only hide the window, or its position would be lost and each opening would
    // centre it again.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Has to come before the centring below, which uses window->size().
    window->setFixedSize(440, 380);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Centred once; later openings keep where the user put it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      // The available geometry leaves out desktop panels. Without a primary screen the placement
      // is left to the window system.
      window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                              screen->availableGeometry()));
    }
  }
  window->setWindowTitle(QStringLiteral("About ") + QaroKitHost::appName());
  QLayout* layout = window->layout();
  // takeAt() hands over the layout item but does not delete the widget in it, so each is disposed
  // of separately. The widget goes through deleteLater() in case this call came from one of its
  // own event handlers.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* old = item->widget()) old->deleteLater();
    delete item;
  }
  // The layout makes the root a child of the window, so it needs no parent here.
  layout->addWidget(new QaroThemeRoot([] { return new QaroAboutView; }));
  window->show();
  // A window that is already open but behind others is not brought forward by show() alone.
  window->raise();
  window->activateWindow();
}

}  // namespace QaroAbout

namespace {

// A line of the About window in a kit colour read when it is built.
class AboutText : public PaintedText {
 public:
  AboutText(const QString& text, const QFont& font, QColor color)
      : PaintedText(text, text, font, {}), color_(color) {}

 protected:
  QColor textColor() const override { return color_; }

 private:
  QColor color_;
};

// The application's icon, filling a square, with a soft shadow of its own shape.
class AboutIcon : public QWidget, public ShadowCaster {
 public:
  explicit AboutIcon(int side) : pixmap_(QApplication::windowIcon().pixmap(side, side)) {
    setFixedSize(side, side);
    // QIcon does not enlarge its images and may return a smaller pixmap than asked for, so it is
    // scaled to fill the square.
    if (!pixmap_.isNull()) pixmap_ = pixmap_.scaled(side, side);
    watch(this);
  }

  std::vector<CastShadow> castShadows() const override {
    // Without an application icon the widget keeps its place in the column but casts and paints
    // nothing.
    if (pixmap_.isNull()) return {};
    QPainterPath shape;
    // The outline comes from the pixmap's alpha mask, which is extracted again at each call.
    shape.addRegion(QRegion(pixmap_.mask()));
    return {{shape, {QColor::fromRgbF(0, 0, 0, 0.5f), 8, QPointF(0, 4)}}};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (pixmap_.isNull()) return;
    QPainter(this).drawPixmap(0, 0, pixmap_);
  }

 private:
  QPixmap pixmap_;
};

// The maker's web domain as a link to the maker's site.
class AboutLink : public KitButton {
 public:
  AboutLink() : KitButton(QaroMaker::domain(), QString()), font_(qaFont(13, FontWeight::semibold)) {
    setCursor(Qt::PointingHandCursor);
    // The address is asked for at the click, not when the link is built.
    connect(this, &QAbstractButton::clicked, this,
            [] { QDesktopServices::openUrl(QaroKitHost::creditURL()); });
  }
  KitShape shape() const override { return KitShape::rectangle(QRectF(rect())); }
  std::vector<CastShadow> castShadows() const override { return {}; }
  // Measured at scale 1 with the font that paintEvent() uses.
  QSize sizeHint() const override { return Kit::pixels(textPoints(font_, text(), 1), 1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(palette().color(QPalette::Link));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
  }

 private:
  QFont font_;
};

}  // namespace

QaroAboutView::QaroAboutView(QWidget* parent) : QWidget(parent) {
  const QaKitTheme theme = QaroKitHost::theme();
  setObjectName(QStringLiteral("QaroAboutView"));
  setMinimumSize(400, 340);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(26, 26, 26, 26);
  column->setSpacing(12);
  // This stretch and the equal one at the end share the spare height, which centres the column
  // vertically.
  column->addStretch(1);
  // The alignment keeps each widget at its own width instead of stretching it across the column.
  const auto centred = [column](QWidget* widget) {
    column->addWidget(widget, 0, Qt::AlignHCenter);
  };
  centred(new AboutIcon(96));
  centred(new AboutText(QaroKitHost::appName(), qaFont(24, FontWeight::heavy), theme.text));
  centred(new AboutText(QaroAbout::version(), qaFont(12, FontWeight::semibold), theme.dim));
  for (const QString& line : QaroAbout::extraLines) {
    auto* extra = new AboutText(line, qaFont(12), theme.dim);
    // The line doubles as the object name, so the label can be found by its text; equal lines
    // share a name.
    extra->setObjectName(line);
    centred(extra);
  }
  // Added without an alignment, which would hold the divider to its size hint instead of the
  // column's width.
  column->addWidget(new KitDivider(30));
  centred(new AboutText(QaroAbout::creditLine(), qaFont(13, FontWeight::bold), theme.text));
  centred(new AboutLink);
  centred(new AboutText(QaroAbout::copyrightLine(), qaFont(10.5), theme.dim));
  column->addStretch(1);
}

}  // namespace lumatel
