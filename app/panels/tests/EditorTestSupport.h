// What the editor tests share: a picture open in a model with one layer of every kind the
// Properties panel tells apart (a text, a shape, a fill with a gradient, a pixel layer with
// effects, an adjustment, a group of three with a nested group), found by name, and the ways
// a user works each kind of control.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/kit/ColorWell.h"
#include "app/kit/DoubleSlider.h"
#include "app/kit/SegmentedControl.h"
#include "app/kit/SliderRow.h"
#include "app/model/tests/ModelTestSupport.h"
#include "testsupport/RenderWidget.h"

namespace lumatel::editortest {

struct EditorFixture : ModelFixture {
  static constexpr int kWidth = 3000;
  static constexpr int kHeight = 2000;

  std::shared_ptr<LumatelDocument> document;
  std::map<std::string, Uuid> ids;

  explicit EditorFixture(const std::string& active = "Title", int width = kWidth,
                         int height = kHeight) {
    const TileGrid grid(width, height);
    std::vector<LumatelLayer> layers;
    const auto add = [&](LumatelLayer layer) {
      ids.emplace(layer.name, layer.id);
      for (const LumatelLayer& child : layer.children) ids.emplace(child.name, child.id);
      layers.push_back(std::move(layer));
    };
    LumatelLayer photo = LumatelLayer::pixelLayer("Photo", grid);
    photo.effects.shadowOn = true;
    add(std::move(photo));

    LumatelLayer title(Uuid::random(), "Title", LumatelLayerKind::text);
    title.text = TextSpec("Hello");
    add(std::move(title));

    LumatelLayer box(Uuid::random(), "Box", LumatelLayerKind::shape);
    box.shape = ShapeSpec(ShapeKind::star);
    add(std::move(box));

    LumatelLayer paint(Uuid::random(), "Paint", LumatelLayerKind::fill);
    paint.fill = FillSpec(FillKind::linearGradient);
    add(std::move(paint));

    LumatelLayer levels(Uuid::random(), "Levels", LumatelLayerKind::adjustment);
    levels.adjustment = AdjustmentSpec(AdjustmentType::levels);
    add(std::move(levels));

    LumatelLayer inner(Uuid::random(), "Inner", LumatelLayerKind::group);
    inner.children.push_back(LumatelLayer::pixelLayer("Deep", grid));
    LumatelLayer group(Uuid::random(), "Group", LumatelLayerKind::group);
    group.children.push_back(LumatelLayer::pixelLayer("Leaf", grid));
    group.children.push_back(std::move(inner));
    group.children.push_back(LumatelLayer::pixelLayer("Leaf 2", grid));
    ids.emplace("Deep", group.children[1].children[0].id);
    add(std::move(group));

    // A text layer whose settings went missing, and an id no layer has.
    add(LumatelLayer(Uuid::random(), "Bare", LumatelLayerKind::text));
    ids.emplace("?", Uuid::random());

    document = std::make_shared<LumatelDocument>(
        width, height, 72, std::move(layers),
        active.empty() ? std::nullopt : std::optional(ids.at(active)));
    if (active.empty()) document->setActiveID(std::nullopt);
    document->setClock(clock.clock());
    document->resetHistory();
    auto session = std::make_shared<DocSession>(document, "Editors", std::nullopt);
    model.updateSessions([&](LumatelModel::Sessions& sessions) { sessions.push_back(session); });
    model.setCurrentID(session->id());
    canvas->take();
  }

  LumatelLayer layer(const std::string& name) const { return *document->layer(ids.at(name)); }
  std::size_t steps() const { return document->history().size(); }
  std::string lastStep() const { return document->history().back().name; }
  void closePicture() { model.setCurrentID(std::nullopt); }
};

// The widget of type W named `name` inside `root`; fails the test when there is none.
template <class W>
W* control(QWidget& root, const std::string& name) {
  W* found = root.findChild<W*>(QString::fromStdString(name));
  EXPECT_NE(found, nullptr) << "no control named " << name;
  return found;
}

// A drag of the slider row to `value`, held down from the first move to the last.
inline void dragTo(SliderRow& row, double value) {
  DoubleSlider& slider = *row.slider();
  const double span = slider.upper() - slider.lower();
  const int tick = slider.step()
                       ? static_cast<int>(std::lround((value - slider.lower()) / *slider.step()))
                       : static_cast<int>(std::lround((value - slider.lower()) / span *
                                                      DoubleSlider::kContinuousTicks));
  slider.setSliderDown(true);
  slider.setSliderPosition(tick);
  slider.setSliderDown(false);
}

// A colour chosen in the dialog the well opens, which is closed again.
inline void pickColor(ColorWell& well, const QColor& color) {
  well.click();
  ASSERT_EQ(ColorWell::dialogTarget(), &well);
  ColorWell::dialog()->setCurrentColor(color);
  ColorWell::dialog()->hide();
}

// Every layer's name and settings, to see that nothing changed.
inline std::string settingsOf(const LumatelDocument& document) {
  std::string out;
  for (const LumatelLayer& layer : document.allLayers()) {
    out += layer.name + (layer.text ? layer.text->toJson().dump() : "-") +
           (layer.shape ? layer.shape->toJson().dump() : "-") +
           (layer.fill ? layer.fill->toJson().dump() : "-") + layer.effects.toJson().dump() + "\n";
  }
  return out;
}

// A number as the tests compare stored values: six significant digits.
inline std::string num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// A click on the box, as the mouse gives it.
inline void clickBox(QCheckBox& box) { box.click(); }

// The entry with this text chosen from the menu, as a user picks it.
inline void choose(QComboBox& box, const QString& text) {
  const int index = box.findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  box.setCurrentIndex(index);
  Q_EMIT box.activated(index);
}

// What a control shows, as text: a slider row's value text, a box's state, a menu's entry, a
// well's colour.
inline std::string shown(QWidget* widget) {
  if (auto* row = qobject_cast<SliderRow*>(widget)) {
    return row->valueText().toStdString() + " @" + std::to_string(row->slider()->value());
  }
  if (auto* box = qobject_cast<QCheckBox*>(widget)) return box->isChecked() ? "on" : "off";
  if (auto* menu = qobject_cast<QComboBox*>(widget)) return menu->currentText().toStdString();
  if (auto* well = qobject_cast<ColorWell*>(widget)) {
    const WellColor c = well->color();
    char text[96];
    std::snprintf(text, sizeof text, "%.4f %.4f %.4f %.4f", c.r, c.g, c.b, c.a);
    return text;
  }
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return edit->toPlainText().toStdString();
  if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text().toStdString();
  if (auto* segments = qobject_cast<SegmentedControl*>(widget)) {
    return std::to_string(segments->selectedIndex().value_or(-1));
  }
  return "?";
}

// The components of a stored colour, printed as shown() prints a well's.
inline std::string colorText(const RGBA& c) {
  char text[96];
  std::snprintf(text, sizeof text, "%.4f %.4f %.4f %.4f", c.r, c.g, c.b, c.a);
  return text;
}

}  // namespace lumatel::editortest
