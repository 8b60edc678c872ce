// The options of red eye, the gradient, the bucket, text and shapes, and the tip that the view
// and sampling tools show in place of settings.
#include <QCheckBox>
#include <QComboBox>

#include "app/kit/ChromeButton.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/FontMenu.h"
#include "app/kit/KitFonts.h"
#include "app/kit/LookText.h"
#include "app/kit/SegmentedControl.h"
#include "app/model/LumatelModel.h"
#include "app/window/ModelBindings.h"
#include "app/window/OptionsBar.h"

namespace lumatel {

std::vector<QWidget*> OptionsBar::redEyeContent() {
  return {num(QStringLiteral("Pupil size"),
              modelValue(model_, &LumatelModel::redEyeSize, &LumatelModel::setRedEyeSize), {4, 200},
              110, "%.0f", QStringLiteral("px")),
          button(QStringLiteral("Auto Red Eye"), [this] { model_.autoRedEye(); })};
}

std::vector<QWidget*> OptionsBar::gradientContent() {
  const auto segment = [](const char* text, GradientKind kind) {
    // The value is the kind's own number, which the setter below casts back, so reordering the
    // segments does not change what a choice means.
    return SegmentedControl::Segment{.text = QString::fromUtf8(text), .value = int(kind)};
  };
  auto* shape =
      new SegmentedControl({.segments = {segment("Linear", GradientKind::linear),
                                         segment("Radial", GradientKind::radial),
                                         segment("Reflected", GradientKind::reflected)},
                            .value = {[this] { return int(model_.gradientKind()); },
                                      [this](const int& chosen) {
                                        model_.setGradientKind(static_cast<GradientKind>(chosen));
                                      }},
                            .width = 210});
  // The control reads the choice as it paints: repaint when it changed elsewhere.
  bindShown<SegmentedControl>(shape, [this, shown = -1](SegmentedControl* control) mutable {
    // The mutable lambda keeps shown between syncs. It begins at -1 so that the first sync of a
    // new control repaints; later syncs that find the same number return without a repaint.
    const int now = int(model_.gradientKind());
    if (now == shown) return;
    shown = now;
    control->update();
  });
  return {shape, hint(QStringLiteral("Paint color \u2192 second color"))};
}

// Shares the range and width of the magic wand's Tolerance, but is bound to the bucket's own
// getter and setter.
std::vector<QWidget*> OptionsBar::bucketContent() {
  return {num(QStringLiteral("Tolerance"),
              modelValue(model_, &LumatelModel::bucketTolerance, &LumatelModel::setBucketTolerance),
              {0, 255}, 100)};
}

std::vector<QWidget*> OptionsBar::textContent() {
  // Generic because the fields differ in type: the font family is a string, while bold and italic
  // feed check boxes that need a Binding<bool>.
  const auto text = [this](auto field) {
    return recordField(model_, &LumatelModel::textSpec, &LumatelModel::setTextSpec, field);
  };
  const Binding<std::string> family = text(&TextSpec::fontFamily);
  // Converts between the model's std::string and the menu's QString in both directions. Each
  // lambda copies the function it needs, because family is gone once this method returns.
  auto* font = new FontMenu({[get = family.get] { return QString::fromStdString(get()); },
                             [set = family.set](const QString& name) { set(name.toStdString()); }});
  bindShown<FontMenu>(font, [](FontMenu* menu) { menu->syncFromBinding(); });
  return {font,
          num(QStringLiteral("Size"), text(&TextSpec::size), {6, 600}, 90, "%.0f",
              QStringLiteral("pt")),
          checkbox(QStringLiteral("Bold"), text(&TextSpec::bold)),
          checkbox(QStringLiteral("Italic"), text(&TextSpec::italic))};
}

std::vector<QWidget*> OptionsBar::shapeContent() {
  const auto shape = [this](auto field) {
    return recordField(model_, &LumatelModel::shapeSpec, &LumatelModel::setShapeSpec, field);
  };
  // Each kind by its identifier with a capital, the rounded rectangle shortened.
  QStringList kinds;
  // A label's position becomes its menu index, which is cast straight to ShapeKind below. The
  // names must therefore stand in the order of the enumerators, counted from 0; skipping or
  // sorting entries here would make a choice set a different kind.
  for (const std::string_view name : EnumNames<ShapeKind>::names) {
    // Everything is lowered before the first letter is raised, so an inner capital is lost:
    // "fooBar" would give "Foobar". The length is passed because a string_view need not end in a
    // null.
    QString label = QString::fromLatin1(name.data(), qsizetype(name.size())).toLower();
    // Needs a name of at least one character.
    label[0] = label[0].toUpper();
    kinds.push_back(name == rawValue(ShapeKind::roundedRectangle) ? QStringLiteral("Rounded Rect")
                                                                  : label);
  }
  const Binding<ShapeKind> kind = shape(&ShapeSpec::kind);
  return {choice(kinds,
                 {[get = kind.get] { return int(get()); },
                  [set = kind.set](const int& index) { set(static_cast<ShapeKind>(index)); }},
                 130),
          checkbox(QStringLiteral("Outline"), shape(&ShapeSpec::strokeEnabled)),
          num(QStringLiteral("Line"), shape(&ShapeSpec::strokeWidth), {1, 60}, 70, "%.0f",
              QStringLiteral("px"))};
}

std::vector<QWidget*> OptionsBar::tipContent() {
  // The qualifier is needed: inside a widget's method, a bare toolTip would find QWidget's own.
  // Reading the tip once is enough, since a change of tool rebuilds the row.
  const std::string_view tip = lumatel::toolTip(model_.tool());
  auto* label =
      new ElidedLabel(QString::fromUtf8(tip.data(), qsizetype(tip.size())), qaFont(11), &Look::dim);
  label->setObjectName("toolTip");
  return {label};
}

}  // namespace lumatel
