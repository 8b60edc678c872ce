/*
 * Builds the controls of every fill kind once and shows the ones that the layer's current kind
 * uses. Each control edits one FillSpec field through b(). When the kind changes, syncValues()
 * asks shownKind() for it, sets the visibility of the five parts that depend on it and then runs
 * the inherited sync. Since parts are hidden and not removed, switching kinds destroys no control.
 */
#include "app/panels/FillEditorPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/kit/ColorWell.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"
#include "app/panels/CapitalizedWords.h"

namespace lumatel {
namespace {

// Widgets stacked in a column of their own, shown and hidden together.
QWidget* together(std::initializer_list<QWidget*> parts, double scale) {
  // The group has no parent until the caller adds it to a layout. Adding the parts to its column
  // makes them its children, so hiding the group hides them all, and they stack in the order
  // given.
  auto* group = new QWidget;
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Kit::pixels(7, scale));
  for (QWidget* part : parts) column->addWidget(part);
  return group;
}

}  // namespace

FillEditorPanel::FillEditorPanel(LumatelModel& model, const Uuid& id, QWidget* parent)
    : EditorView(model, id, QStringLiteral("Fill"), parent) {
  // Positions and radius are kept as fractions: the fallback of 0.5 stands at 50.
  const auto percent = [this](double FillSpec::*field, double fallback) {
    return [this, field, fallback] { return scaled(b(field, fallback), 100); };
  };
  const QString percentSign = QStringLiteral("%");

  QHBoxLayout* type = row();
  auto* typeLabel = new QLabel(QStringLiteral("Type"));
  typeLabel->setFont(qaFont(11, FontWeight::medium));
  type->addWidget(typeLabel);
  // Each entry carries its case as an int, which caseBinding() casts back without a check, so an
  // entry's value must be a real FillKind.
  type->addWidget(
      picker("kind",
             {{QStringLiteral("Solid color"), static_cast<int>(FillKind::solid)},
              {QStringLiteral("Linear gradient"), static_cast<int>(FillKind::linearGradient)},
              {QStringLiteral("Radial gradient"), static_cast<int>(FillKind::radialGradient)},
              {QStringLiteral("Pattern"), static_cast<int>(FillKind::pattern)}},
             [this] { return caseBinding(b(&FillSpec::kind, FillKind::solid)); }),
      1);

  // The first colour serves every kind and is never hidden. For the second, the pair of well and
  // title is kept, so that the title disappears along with the well.
  QHBoxLayout* colors = row();
  colors->addWidget(titledWell(well("color1", QStringLiteral("Fill color 1"),
                                    [this] { return b(&FillSpec::color1, RGBA::white); }),
                               QStringLiteral("Color 1")));
  color2_ = titledWell(well("color2", QStringLiteral("Fill color 2"),
                            [this] { return b(&FillSpec::color2, RGBA::black); }),
                       QStringLiteral("Color 2"));
  colors->addWidget(color2_);
  colors->addStretch(1);

  // The angle is used by linear gradients and by patterns, so it stands by itself and not inside
  // either kind's group.
  angle_ = slider({"angle",
                   QStringLiteral("Angle"),
                   [this] { return b(&FillSpec::angle, 90.0); },
                   {-180, 180},
                   {},
                   "%.0f",
                   QStringLiteral("\u00B0")});
  column_->addWidget(angle_);
  // The three radial sliders appear and disappear together. The radius goes to 200, twice the
  // fraction 1, while the centre stays within 0 to 100.
  radial_ = together({slider({"centerX",
                              QStringLiteral("Center X"),
                              percent(&FillSpec::centerX, 0.5),
                              {0, 100},
                              {},
                              "%.0f",
                              percentSign}),
                      slider({"centerY",
                              QStringLiteral("Center Y"),
                              percent(&FillSpec::centerY, 0.5),
                              {0, 100},
                              {},
                              "%.0f",
                              percentSign}),
                      slider({"radius",
                              QStringLiteral("Radius"),
                              percent(&FillSpec::radius, 0.5),
                              {1, 200},
                              {},
                              "%.0f",
                              percentSign})},
                     buildScale());
  column_->addWidget(radial_);

  std::vector<Entry> patterns;
  // The entries come from the enumeration itself, so a case added to allCases() gets its entry
  // here without another change.
  for (const PatternKind pattern : allCases<PatternKind>()) {
    patterns.push_back({capitalizedWords(rawValue(pattern)), static_cast<int>(pattern)});
  }
  auto* patternRow = new QWidget;
  auto* patternLine = new QHBoxLayout(patternRow);
  patternLine->setContentsMargins(0, 0, 0, 0);
  auto* patternLabel = new QLabel(QStringLiteral("Pattern"));
  patternLabel->setFont(qaFont(11, FontWeight::medium));
  patternLine->addWidget(patternLabel);
  patternLine->addWidget(
      picker("pattern", std::move(patterns),
             [this] { return caseBinding(b(&FillSpec::pattern, PatternKind::checker)); }),
      1);
  // The pattern's label and picker are wrapped in one widget because together() stacks widgets and
  // takes no layouts.
  pattern_ = together({patternRow, slider({"scale",
                                           QStringLiteral("Cell size"),
                                           [this] { return b(&FillSpec::scale, 32.0); },
                                           {2, 400},
                                           {},
                                           "%.0f",
                                           QStringLiteral(" px")})},
                      buildScale());
  column_->addWidget(pattern_);
  reverse_ = checkBox("reverse", QStringLiteral("Reverse"),
                      [this] { return b(&FillSpec::reverse, false); });
  column_->addWidget(reverse_);
  // The sync must wait until here, since syncValues() uses all five part pointers.
  syncNow();
}

// Falls back to solid in three cases: no document, no such layer, or a layer without a fill. That
// is also the Type picker's fallback.
FillKind FillEditorPanel::shownKind() const {
  const std::shared_ptr<LumatelDocument> document = model_.doc();
  const std::optional<IndexPath> path = document ? document->path(id_) : std::optional<IndexPath>();
  if (!path) return FillKind::solid;
  // The reference points into the document, which the local shared pointer keeps alive until the
  // return.
  const std::optional<FillSpec>& fill = document->layer(*path).fill;
  return fill ? fill->kind : FillKind::solid;
}

// Solid leaves only the type and the first colour. A linear gradient adds the second colour, the
// angle and Reverse; a radial one has the centre and radius group in place of the angle. A pattern
// shows the second colour, the angle, its own group and Reverse.
void FillEditorPanel::syncValues() {
  const FillKind kind = shownKind();
  const bool solid = kind == FillKind::solid;
  color2_->setVisible(!solid);
  angle_->setVisible(kind == FillKind::linearGradient || kind == FillKind::pattern);
  radial_->setVisible(kind == FillKind::radialGradient);
  pattern_->setVisible(kind == FillKind::pattern);
  reverse_->setVisible(!solid);
  // Without this call the parts would still switch, but the controls would not be given the
  // layer's values.
  ModelSyncing::syncValues();
}

}  // namespace lumatel
