// The kit's style: Fusion whatever the desktop runs, so every machine draws the same controls.
#pragma once

#include <QProxyStyle>

namespace lumatel {

class KitStyle : public QProxyStyle {
  Q_OBJECT

 public:
  KitStyle();
};

}  // namespace lumatel
