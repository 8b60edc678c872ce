// The maker's credit line: a link that opens the maker's web site in the desktop's browser.
#pragma once

#include "app/kit/KitButton.h"

namespace lumatel {

class QaLicCredit : public KitButton {
  Q_OBJECT

 public:
  explicit QaLicCredit(QWidget* parent = nullptr);

  // "by <maker> (<initialism>) · <domain>".
  static QString creditText();

  KitShape shape() const override { return KitShape::rectangle(QRectF(rect())); }
  std::vector<CastShadow> castShadows() const override { return {}; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double scale_;
  QFont font_;
};

}  // namespace lumatel
