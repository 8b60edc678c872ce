/*
 * Builds the controls for one shape layer in a single column, once, in the constructor. Each
 * control is given a function that makes a binding through b(), not a value, so reads and writes
 * go to the layer's settings and this panel keeps no copy of them. The closing sync comes after
 * the last control is added.
 */
#include "app/panels/ShapeEditorPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kit/ColorWell.h"
#include "app/panels/CapitalizedWords.h"

namespace lumatel {

ShapeEditorPanel::ShapeEditorPanel(LumatelModel& model, const Uuid& id, QWidget* parent)
    : EditorView(model, id, QStringLiteral("Shape"), parent) {
  // Wraps a field of type double for the sliders. The inner function captures the field and
  // fallback by value because it is called after these locals are gone.
  const auto number = [this](double ShapeSpec::*field, double fallback) {
    return [this, field, fallback] { return b(field, fallback); };
  };

  std::vector<Entry> kinds;
  // The entries come from allCases, so a kind added there appears in the picker without a change
  // here.
  for (const ShapeKind kind : allCases<ShapeKind>()) {
    kinds.push_back({capitalizedWords(rawValue(kind)), static_cast<int>(kind)});
  }
  column_->addWidget(picker("kind", std::move(kinds), [this] {
    return caseBinding(b(&ShapeSpec::kind, ShapeKind::rectangle));
  }));

  QHBoxLayout* paint = row();
  paint->addWidget(checkBox("fillEnabled", QStringLiteral("Fill"),
                            [this] { return b(&ShapeSpec::fillEnabled, true); }));
  paint->addWidget(well("fillColor", QStringLiteral("Shape fill color"),
                        [this] { return b(&ShapeSpec::fillColor, RGBA::white); }));
  paint->addWidget(checkBox("strokeEnabled", QStringLiteral("Outline"),
                            [this] { return b(&ShapeSpec::strokeEnabled, false); }));
  paint->addWidget(well("strokeColor", QStringLiteral("Shape outline color"),
                        [this] { return b(&ShapeSpec::strokeColor, RGBA::black); }));
  paint->addStretch(1);

  // Here and below, each slider's fallback lies inside its range, as 4 does in 0 to 100, so a
  // layer without shape settings still gives a value the slider can show.
  column_->addWidget(slider({"strokeWidth",
                             QStringLiteral("Outline width"),
                             number(&ShapeSpec::strokeWidth, 4),
                             {0, 100}}));
  column_->addWidget(slider({"cornerRadius",
                             QStringLiteral("Corner radius"),
                             number(&ShapeSpec::cornerRadius, 16),
                             {0, 500}}));
  // The count is whole: the slider's value is truncated toward zero.
  column_->addWidget(
      slider({"sides",
              QStringLiteral("Sides / points"),
              [this]() -> Binding<double> {
                // Adapts the whole count to a slider of doubles: 6 is read as 6.0, and a written
                // 6.8 is stored as 6. The getter and setter are copied out because this local
                // binding ends with the call.
                const Binding<int> sides = b(&ShapeSpec::sides, 6);
                return {[get = sides.get] { return static_cast<double>(get()); },
                        [set = sides.set](const double& value) { set(static_cast<int>(value)); }};
              },
              {3, 24},
              1.0}));
  column_->addWidget(
      sliderPair({"w", QStringLiteral("Width"), number(&ShapeSpec::w, 100), {1, 6000}},
                 {"h", QStringLiteral("Height"), number(&ShapeSpec::h, 100), {1, 6000}}));
  column_->addWidget(
      sliderPair({"x", QStringLiteral("X"), number(&ShapeSpec::x, 0), {-2000, 6000}},
                 {"y", QStringLiteral("Y"), number(&ShapeSpec::y, 0), {-2000, 6000}}));
  // The empty braces hold the place where the sides slider passes 1.0, so that the format and
  // suffix can follow. With "%.0f", 12.4 is written as 12.
  column_->addWidget(slider({"rotation",
                             QStringLiteral("Rotation"),
                             number(&ShapeSpec::rotation, 0),
                             {-180, 180},
                             {},
                             "%.0f",
                             QStringLiteral("\u00B0")}));
  syncNow();
}

}  // namespace lumatel
