// One document tab of the header: the picture's name (with " •" while it has unsaved changes)
// and a close mark, on a capsule lit with the accent glow while its picture is current. A
// click on the tab makes its picture current; a click on the close mark only closes it.
#pragma once

#include <QAbstractButton>
#include <QFont>
#include <memory>
#include <string>

#include "app/model/DocSession.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

class LumatelModel;

class DocTab : public QWidget {
  Q_OBJECT

 public:
  // The tab follows the session's name by itself; its selection and unsaved mark are set by
  // the header at every sync.
  DocTab(LumatelModel& model, const DocSessionPtr& session, QWidget* parent = nullptr);

  // The height of every tab, at the building scale.
  static int tabHeight();
  // The name, then " •" when the picture has unsaved changes.
  static QString tabText(const std::string& name, bool dirty);

  const Uuid& sessionID() const { return id_; }
  QString text() const { return text_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  // Shows the session's name and unsaved mark as they are now.
  void refresh();
  QAbstractButton* closeButton() const { return close_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRectF labelRect() const;

  LumatelModel& model_;
  std::weak_ptr<DocSession> session_;
  Uuid id_;
  QString text_;
  bool selected_ = false;
  bool pressed_ = false;
  QFont font_;
  double scale_;
  QAbstractButton* close_;
};

}  // namespace lumatel
