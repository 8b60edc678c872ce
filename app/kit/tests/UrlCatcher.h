// Catches the addresses the desktop would open, so no browser starts during tests.
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace lumatel::kittest {

class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  UrlCatcher() { QDesktopServices::setUrlHandler("https", this, "open"); }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("https"); }

  QList<QUrl> opened;

 public Q_SLOTS:
  void open(const QUrl& url) { opened << url; }
};

}  // namespace lumatel::kittest
