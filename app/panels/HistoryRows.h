// The rows of the History panel: one per history step (its number, its name styled by where it
// stands from the cursor, a click jumps to it) and one per snapshot (its camera and name, with
// Restore and a delete button). The panel reuses both by position, so each row is told what it
// shows on every sync and repaints only when that differs.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>

#include "platform/foundation/Uuid.h"

namespace lumatel {

class ChromeButton;
class ElidedLabel;
class MiniRound;

class HistoryStepRow : public QWidget {
  Q_OBJECT

 public:
  // Where the step stands from the cursor.
  enum class Place { before, current, after };

  // `jump` is called with the row's index on a click anywhere in it.
  explicit HistoryStepRow(std::function<void(int)> jump, QWidget* parent = nullptr);

  void show(int index, const QString& name, Place place);
  int index() const { return index_; }
  QString numberText() const { return QString::number(index_ + 1); }
  const QString& name() const { return name_; }
  Place place() const { return place_; }
  // The name's colour and font for the row's place; the number is always in the look's dim.
  QColor nameColor() const;
  QFont nameFont() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The name's box for a row `width` wide, at the top-left of the name's room.
  QRectF nameRect(int width) const;

  std::function<void(int)> jump_;
  double scale_;
  QFont numberFont_;
  QFont heavy_;
  QFont medium_;
  int index_ = -1;
  QString name_;
  Place place_ = Place::before;
  bool pressed_ = false;
};

class SnapshotRow : public QWidget {
  Q_OBJECT

 public:
  SnapshotRow(std::function<void(const Uuid&)> restore, std::function<void(const Uuid&)> remove,
              QWidget* parent = nullptr);

  void show(const Uuid& id, const QString& name);
  const Uuid& snapshotID() const { return id_; }
  QString name() const;
  ChromeButton* restoreButton() const { return restore_; }
  MiniRound* deleteButton() const { return delete_; }

 private:
  Uuid id_;
  ElidedLabel* name_;
  ChromeButton* restore_;
  MiniRound* delete_;
};

}  // namespace lumatel
