// The options of the move, selection and crop tools.
#include <QCheckBox>

#include "app/kit/ChromeButton.h"
#include "app/kit/LookText.h"
#include "app/kit/SegmentedControl.h"
#include "app/model/LumatelModel.h"
#include "app/window/OptionsBar.h"

namespace lumatel {
namespace {

// Joins a getter and a setter of the model into one binding. The lambdas hold a reference to the
// model and the member pointers, not a value, so each read gives the model's present number; the
// binding must not outlive the model.
Binding<double> doubleField(LumatelModel& model, double (LumatelModel::*get)() const,
                            void (LumatelModel::*set)(double)) {
  return {[&model, get] { return (model.*get)(); },
          [&model, set](const double& value) { (model.*set)(value); }};
}

Binding<bool> boolField(LumatelModel& model, bool (LumatelModel::*get)() const,
                        void (LumatelModel::*set)(bool)) {
  return {[&model, get] { return (model.*get)(); },
          [&model, set](const bool& value) { (model.*set)(value); }};
}

}  // namespace

std::vector<QWidget*> OptionsBar::moveContent() {
  // Calling begin while the row is built only hands back an action; the transform starts when a
  // click runs that action. The action copies the mode, since begin and its argument are gone by
  // then.
  const auto begin = [this](TransformMode mode) {
    return [this, mode] { model_.beginTransform(mode); };
  };
  return {hint(QStringLiteral("Drag to move the current layer")),
          button(QStringLiteral("Free Transform"), begin(TransformMode::free)),
          button(QStringLiteral("Perspective"), begin(TransformMode::perspective)),
          button(QStringLiteral("Warp"), begin(TransformMode::warp))};
}

std::vector<QWidget*> OptionsBar::selectionShapeContent() {
  return {selectionModePicker(),
          button(QStringLiteral("Select Subject"), [this] { model_.selectSubject(); }),
          button(QStringLiteral("Select Sky"), [this] { model_.selectSky(); })};
}

std::vector<QWidget*> OptionsBar::magicWandContent() {
  // Leaving out the arguments after the width makes num print whole numbers without a suffix: 31.6
  // would read as 32.
  return {selectionModePicker(),
          num(QStringLiteral("Tolerance"),
              doubleField(model_, &LumatelModel::wandTolerance, &LumatelModel::setWandTolerance),
              {0, 255}, 100),
          checkbox(QStringLiteral("Contiguous"), boolField(model_, &LumatelModel::wandContiguous,
                                                           &LumatelModel::setWandContiguous)),
          checkbox(QStringLiteral("All layers"), boolField(model_, &LumatelModel::sampleAllLayers,
                                                           &LumatelModel::setSampleAllLayers))};
}

// "All layers" is bound to the same model setting as in the magic wand's row, so a change made
// under one tool shows under the other.
std::vector<QWidget*> OptionsBar::quickSelectContent() {
  return {num(QStringLiteral("Brush"),
              doubleField(model_, &LumatelModel::quickSize, &LumatelModel::setQuickSize), {4, 300},
              110, "%.0f", QStringLiteral("px")),
          checkbox(QStringLiteral("All layers"), boolField(model_, &LumatelModel::sampleAllLayers,
                                                           &LumatelModel::setSampleAllLayers)),
          button(QStringLiteral("Select Subject"), [this] { model_.selectSubject(); })};
}

std::vector<QWidget*> OptionsBar::cropContent() {
  auto* crop = button(QStringLiteral("Crop to Selection"), [this] { model_.cropToSelection(); });
  // Deleting the button sets this QPointer to null, so it does not dangle once a rebuild for
  // another tool has replaced the row.
  cropToSelection_ = crop;
  return {hint(QStringLiteral("Drag the area to keep · Return applies · Esc cancels")), crop};
}

}  // namespace lumatel
