/*
 * Gives the whole application its style, palette and font. applyAppearance does the work and then
 * records the theme's ID; ensureAppearance compares that record with the current ID, so calling it
 * again under the same theme costs one comparison.
 */
#include "app/kit/KitAppearance.h"

#include <QApplication>
#include <QStyleFactory>

#include "app/kit/KitFonts.h"
#include "app/kit/KitPainters.h"
#include "app/kit/KitStyle.h"
#include "app/kit/QaroKit.h"
#include "app/kit/QaroThemes.h"

namespace lumatel::Kit {
namespace {

// Empty until the first successful apply, so ensureAppearance acts on its first call for any theme
// with a non-empty ID.
QString& appliedThemeID() {
  static QString id;
  return id;
}

}  // namespace

QPalette darkPalette(const QaKitTheme& theme) {
  const QColor disabledText = withOpacity(theme.dim, 0.55);
  QPalette palette;
  const auto set = [&](QPalette::ColorRole role, const QColor& color) {
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      palette.setColor(group, role, color);
    }
  };
  set(QPalette::Window, theme.bg);
  set(QPalette::WindowText, theme.text);
  set(QPalette::Base, theme.bg.darker(125));
  set(QPalette::AlternateBase, theme.panelBottom);
  set(QPalette::ToolTipBase, theme.panelTop);
  set(QPalette::ToolTipText, theme.text);
  set(QPalette::PlaceholderText, theme.dim);
  set(QPalette::Text, theme.text);
  set(QPalette::Button, theme.panelBottom);
  set(QPalette::ButtonText, theme.text);
  set(QPalette::BrightText, Qt::white);
  set(QPalette::Light, theme.panelTop.lighter(140));
  set(QPalette::Midlight, theme.panelTop);
  set(QPalette::Mid, theme.panelBottom);
  set(QPalette::Dark, theme.bg.darker(150));
  set(QPalette::Shadow, Qt::black);
  set(QPalette::Highlight, theme.accent);
  set(QPalette::HighlightedText, Qt::white);
  set(QPalette::Link, kLinkColor);
  set(QPalette::LinkVisited, kLinkColor);
  // Has to follow the calls of `set` above, which write the Disabled group too and would otherwise
  // replace the dimmed text with the full colour.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, disabledText);
  }
  return palette;
}

QFont applicationFont() { return kitFont(FontDesign::rounded, 13, FontWeight::regular, 1.0); }

void applyAppearance() {
  // Without a QApplication nothing is applied and no ID is recorded, so a later ensureAppearance
  // tries again.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  // A KitStyle already in place is kept; a change of theme then replaces the palette and sets the
  // font again. QApplication takes ownership of a new style.
  if (qobject_cast<KitStyle*>(QApplication::style()) == nullptr) {
    QApplication::setStyle(new KitStyle);
  }
  QApplication::setPalette(darkPalette(QaroKitHost::theme()));
  QApplication::setFont(applicationFont());
  appliedThemeID() = QaroThemes::currentID();
}

void ensureAppearance() {
  if (appliedThemeID() != QaroThemes::currentID()) applyAppearance();
}

}  // namespace lumatel::Kit
