// The settings of one shape layer: its kind, fill and outline with their colours, outline
// width, corner radius, sides or points, size, position and rotation. The same controls show
// for every kind; each change is an "Edit Shape" step on the layer's own settings.
#pragma once

#include "app/panels/EditorView.h"
#include "app/panels/LayerBinding.h"
#include "engine/document/ShapeSpec.h"

namespace lumatel {

class ShapeEditorPanel : public EditorView {
  Q_OBJECT

 public:
  ShapeEditorPanel(LumatelModel& model, const Uuid& id, QWidget* parent = nullptr);

  // A binding to one field of the layer's shape settings; a layer without them reads the
  // fallback and is left as it is by a write.
  template <class T, class Field>
  Binding<T> b(Field field, T fallback) const {
    return bindSpecField<T>(model_, id_, "Edit Shape", &LumatelLayer::shape, field, fallback);
  }
};

}  // namespace lumatel
