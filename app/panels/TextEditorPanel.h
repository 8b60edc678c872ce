// The settings of one text layer: the text itself, its family, colour, bold and italic,
// alignment, size, letter and line spacing, wrapping width, rotation and position. Each change
// is an "Edit Text" step; every keystroke in the text box is one write.
#pragma once

#include "app/panels/EditorView.h"
#include "app/panels/LayerBinding.h"
#include "engine/document/TextSpec.h"

class QPlainTextEdit;
class QPushButton;

namespace lumatel {

class SegmentedControl;

class TextEditorPanel : public EditorView {
  Q_OBJECT

 public:
  TextEditorPanel(LumatelModel& model, const Uuid& id, QWidget* parent = nullptr);

  // A binding to one field of the layer's text settings; a layer without them reads the
  // fallback and is left as it is by a write.
  template <class T, class Field>
  Binding<T> b(Field field, T fallback) const {
    return bindSpecField<T>(model_, id_, "Edit Text", &LumatelLayer::text, field, fallback);
  }

  QPlainTextEdit* textBox() const { return text_; }
  QPushButton* familyButton() const { return family_; }
  SegmentedControl* alignment() const { return align_; }
  // The upper ends of the X and Y sliders: the picture's size, at least 100, or 1000 without a
  // picture.
  QSize positionBounds() const;

 protected:
  QString structureKey() const override;
  void rebuild() override;

 private:
  QPlainTextEdit* text_ = nullptr;
  QPushButton* family_ = nullptr;
  SegmentedControl* align_ = nullptr;
  QWidget* position_ = nullptr;
};

}  // namespace lumatel
