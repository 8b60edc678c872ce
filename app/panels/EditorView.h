// What the layer editors of the Properties panel share: a leading-aligned column headed by a
// caption, and the makers of their controls. Each control is named after the field it edits,
// writes only when the user works it (a click, a pick, a slider move, a choice) and is shown
// the layer's value again at every sync unless it is in use. Its binding is made anew at each
// read and write, so no control holds on to a layer.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/Binding.h"
#include "app/kit/ModelView.h"
#include "app/kit/SliderRow.h"
#include "engine/core/RGBA.h"
#include "platform/foundation/Uuid.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QVBoxLayout;

namespace lumatel {

class ColorWell;
class LumatelModel;

// Makes the binding a control reads and writes through; run at every use.
template <class T>
using BindingMaker = std::function<Binding<T>()>;

// A binding that is made anew by `make` at every read and every write.
template <class T>
Binding<T> fresh(BindingMaker<T> make) {
  return {[make] { return make().get(); }, [make](const T& value) { make().set(value); }};
}

// A binding of an enumeration as the int of its case, for pickers and segmented controls.
template <class E>
Binding<int> caseBinding(Binding<E> binding) {
  return {[get = binding.get] { return static_cast<int>(get()); },
          [set = binding.set](const int& value) { set(static_cast<E>(value)); }};
}

class EditorView : public ModelView {
  Q_OBJECT

 public:
  const Uuid& layerID() const { return id_; }

 protected:
  EditorView(LumatelModel& model, const Uuid& id, const QString& caption,
             QWidget* parent = nullptr);

  struct Slider {
    const char* name;  // the field, as objectName
    QString label;
    BindingMaker<double> value;
    SliderRow::Range range;
    std::optional<double> step{};
    std::string format = "%.0f";
    QString suffix{};
  };
  // An entry of a picker: its text and the case it stands for.
  struct Entry {
    QString text;
    int value;
  };

  QCheckBox* checkBox(const char* name, const QString& label, BindingMaker<bool> value);
  ColorWell* well(const char* name, const QString& help, BindingMaker<RGBA> value);
  // A colour well with its title at its right.
  static QWidget* titledWell(QWidget* colorWell, const QString& title);
  SliderRow* slider(Slider options);
  QComboBox* picker(const char* name, std::vector<Entry> entries, BindingMaker<int> value);
  // A row of controls side by side, centred vertically; added to the column.
  QHBoxLayout* row();
  // Two slider rows side by side.
  QWidget* sliderPair(Slider left, Slider right);

  LumatelModel& model_;
  Uuid id_;
  QVBoxLayout* column_;
};

}  // namespace lumatel
