// The one-line strip along the bottom of the main window. On the left the current tool's
// symbol and the model's status text, cut short with an ellipsis when it does not fit; on the
// right, while a picture is open, the pointer's position, the picture's size and resolution,
// the canvas zoom and, while there is a selection, its size. It only reads the model.
//
// Besides every model change it follows the pointer text and the canvas's zoom, which change
// nothing else: pointer motion syncs this bar alone.
#pragma once

#include <QColor>
#include <QPixmap>

#include "app/kit/ModelView.h"

namespace lumatel {

class ElidedLabel;
class LookText;
class LumatelModel;
class SymbolView;

class StatusBar : public ModelView {
  Q_OBJECT

 public:
  explicit StatusBar(LumatelModel& model, QWidget* parent = nullptr);

  SymbolView* toolSymbol() const { return tool_; }
  ElidedLabel* statusLabel() const { return status_; }
  // The right-hand group and its items.
  QWidget* pictureGroup() const { return group_; }
  LookText* cursorLabel() const { return cursor_; }
  LookText* sizeLabel() const { return size_; }
  LookText* zoomLabel() const { return zoom_; }
  LookText* selectionLabel() const { return selection_; }

 protected:
  // Whether a picture is open, and whether it has a selection.
  QString structureKey() const override;
  void rebuild() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Shows `text` in one of the right-hand figures.
  void showFigure(LookText* figure, const QString& text);
  // The zoom of the picture the canvas shows: 1 without a canvas or a picture.
  double canvasZoom() const;

  LumatelModel& model_;
  bool figuresFixedPitch_ = false;
  // The painted background and the place, window background and theme it was painted for.
  QPixmap face_;
  QRect faceBehind_;
  QColor faceBg_;
  QColor faceAccent_;
  SymbolView* tool_;
  ElidedLabel* status_;
  QWidget* group_;
  LookText* cursor_;
  LookText* size_;
  LookText* zoom_;
  LookText* selection_;
};

}  // namespace lumatel
