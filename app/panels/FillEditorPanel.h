// The settings of one fill layer: a solid colour, a linear or radial gradient between two
// colours, or a two-colour pattern. Only the rows of the current kind show; every row is built
// once and shown or hidden as the kind changes. Each change is an "Edit Fill" step.
#pragma once

#include "app/panels/EditorView.h"
#include "app/panels/LayerBinding.h"
#include "engine/document/FillSpec.h"

namespace lumatel {

class FillEditorPanel : public EditorView {
  Q_OBJECT

 public:
  FillEditorPanel(LumatelModel& model, const Uuid& id, QWidget* parent = nullptr);

  // A binding to one field of the layer's fill settings; a layer without them reads the
  // fallback and is left as it is by a write.
  template <class T, class Field>
  Binding<T> b(Field field, T fallback) const {
    return bindSpecField<T>(model_, id_, "Edit Fill", &LumatelLayer::fill, field, fallback);
  }

  // The kind the rows follow: the layer's, or solid without fill settings.
  FillKind shownKind() const;

 protected:
  void syncValues() override;

 private:
  QWidget* color2_ = nullptr;
  QWidget* angle_ = nullptr;
  QWidget* radial_ = nullptr;   // Center X, Center Y and Radius
  QWidget* pattern_ = nullptr;  // the pattern picker and Cell size
  QWidget* reverse_ = nullptr;
};

}  // namespace lumatel
