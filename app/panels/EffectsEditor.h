// The layer effects of one layer: drop shadow, outline stroke, outer glow and colour overlay,
// each a checkbox with a colour well beside it, its sliders under it while the effect is on.
// Every control writes one field of the layer's effects as a "Layer Effects" step. Made for
// one layer; the Properties panel and the Layer Effects sheet host it.
#pragma once

#include <array>

#include "app/panels/EditorView.h"
#include "app/panels/LayerBinding.h"
#include "engine/document/EffectsSpec.h"

namespace lumatel {

class EffectsEditor : public EditorView {
  Q_OBJECT

 public:
  EffectsEditor(LumatelModel& model, const Uuid& id, QWidget* parent = nullptr);

  // A binding to one field of the layer's effects; the fallback shows only when there is no
  // picture or no such layer.
  template <class T>
  Binding<T> b(T EffectsSpec::*field, T fallback) const {
    return bindLayer<T>(
        model_, id_, "Layer Effects",
        [field](const LumatelLayer& layer) { return layer.effects.*field; },
        [field](LumatelLayer& layer, const T& value) { layer.effects.*field = value; }, fallback);
  }

  // The sliders of each effect, in the order drop shadow, stroke, glow, overlay.
  const std::array<QWidget*, 4>& sliderGroups() const { return groups_; }

 protected:
  void syncValues() override;

 private:
  std::array<QWidget*, 4> groups_{};
};

}  // namespace lumatel
