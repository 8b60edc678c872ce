// A container whose content is made by a factory and made again, from scratch, whenever the
// identity it is built for changes: the settings it watches are read into an identity, and a
// new identity discards the content and builds it again. Writing a setting with the value it
// already has rebuilds nothing; state that must survive a rebuild lives in the model or the
// stores, never in the content.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace lumatel {

class RebuildingRoot : public QWidget {
  Q_OBJECT

 public:
  using Factory = std::function<QWidget*()>;
  using Identity = std::function<QString()>;

  // Builds the content at once, under the scale of the root's place (1.0 until it is put in a
  // zoom host); watches `keys` in the standard settings store.
  RebuildingRoot(QStringList keys, Identity identity, Factory factory, QWidget* parent = nullptr);

  // The current content; replaced at every rebuild (the old one is deleted later, so a
  // control that caused the rebuild may finish its signal).
  QWidget* content() const { return content_; }
  QString identity() const { return identity_; }

  // Discards the content and builds it again, whatever the identity.
  void rebuild();

 Q_SIGNALS:
  // After each build but the first, made in the constructor.
  void rebuilt();

 private:
  void settingChanged(const QString& key);
  void build();

  QStringList keys_;
  Identity identityOf_;
  Factory factory_;
  QString identity_;
  QPointer<QWidget> content_;
};

}  // namespace lumatel
