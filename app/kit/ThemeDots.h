// One round swatch per theme in a capsule; clicking a swatch stores its theme's id, as the
// Theme menu does. The stored theme's swatch carries a white ring.
#pragma once

#include <QList>
#include <QWidget>

#include "app/kit/KitButton.h"
#include "app/kit/QaroTheme.h"

namespace lumatel {

class ThemeDot : public KitButton {
  Q_OBJECT

 public:
  explicit ThemeDot(const QaroTheme& theme, QWidget* parent = nullptr);

  const QString& themeID() const { return id_; }
  // The stored id is exactly this theme's.
  bool isSelected() const;

  KitShape shape() const override { return KitShape::circle(QRectF(rect())); }
  std::vector<CastShadow> castShadows() const override { return {}; }
  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString id_;
  QColor accent_;
  double scale_;
};

class ThemeDots : public QWidget {
  Q_OBJECT

 public:
  explicit ThemeDots(QWidget* parent = nullptr);

  QList<ThemeDot*> dots() const { return dots_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<ThemeDot*> dots_;
  double scale_;
};

}  // namespace lumatel
