/*
 * Builds the four effect blocks from one table and shows each block's sliders only while its
 * effect is on. The constructor describes an effect by member pointers, fallbacks and slider
 * options, and a single loop turns each entry into a checkbox, a colour well and a slider group.
 * The controls reach the layer through b(), while syncValues() reads the flags directly from the
 * document. The table, kFlags and groups_ share one index, so an effect must hold the same
 * position in all three.
 */
#include "app/panels/EffectsEditor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kit/ColorWell.h"
#include "app/kit/KitScale.h"

namespace lumatel {
namespace {

// Which effect a group of sliders belongs to.
constexpr std::array<bool EffectsSpec::*, 4> kFlags{&EffectsSpec::shadowOn, &EffectsSpec::strokeOn,
                                                    &EffectsSpec::glowOn, &EffectsSpec::overlayOn};

}  // namespace

EffectsEditor::EffectsEditor(LumatelModel& model, const Uuid& id, QWidget* parent)
    : EditorView(model, id, QStringLiteral("Layer effects"), parent) {
  const auto number = [this](double EffectsSpec::*field, double fallback) {
    return [this, field, fallback] { return b(field, fallback); };
  };
  // Opacities are kept as fractions and shown as percentages: the shadow's fallback of 0.6 stands
  // at 60 on a slider from 0 to 100. The double parameter also turns a fallback written as 1 into
  // the type that b() needs to match its field.
  const auto percent = [this](double EffectsSpec::*field, double fallback) {
    return [this, field, fallback] { return scaled(b(field, fallback), 100); };
  };
  const QString px = QStringLiteral(" px");
  const QString percentSign = QStringLiteral("%");
  const QString degrees = QStringLiteral("\u00B0");

  // Entries are filled by position, so a change in the order of these fields must be repeated in
  // every push_back below.
  struct Effect {
    const char* flagName;
    QString label;
    bool EffectsSpec::*flag;
    const char* colorName;
    RGBA EffectsSpec::*color;
    RGBA colorFallback;
    std::vector<Slider> sliders;
  };
  std::vector<Effect> effects;
  // The empty braces in each slider leave its step unset. They cannot be dropped, since the format
  // and suffix after them are given by position.
  effects.push_back({"shadowOn",
                     QStringLiteral("Drop shadow"),
                     &EffectsSpec::shadowOn,
                     "shadowColor",
                     &EffectsSpec::shadowColor,
                     RGBA::black,
                     {{"shadowOpacity",
                       QStringLiteral("Opacity"),
                       percent(&EffectsSpec::shadowOpacity, 0.6),
                       {0, 100},
                       {},
                       "%.0f",
                       percentSign},
                      {"shadowAngle",
                       QStringLiteral("Angle (light from)"),
                       number(&EffectsSpec::shadowAngle, 135),
                       {-180, 180},
                       {},
                       "%.0f",
                       degrees},
                      {"shadowDistance",
                       QStringLiteral("Distance"),
                       number(&EffectsSpec::shadowDistance, 8),
                       {0, 200},
                       {},
                       "%.0f",
                       px},
                      {"shadowBlur",
                       QStringLiteral("Softness"),
                       number(&EffectsSpec::shadowBlur, 8),
                       {0, 100},
                       {},
                       "%.0f",
                       px}}});
  // The width starts at 1 and not at 0, so the slider cannot bring the outline down to nothing;
  // the checkbox is what turns it off.
  effects.push_back({"strokeOn",
                     QStringLiteral("Outline stroke"),
                     &EffectsSpec::strokeOn,
                     "strokeColor",
                     &EffectsSpec::strokeColor,
                     RGBA::black,
                     {{"strokeWidth",
                       QStringLiteral("Width"),
                       number(&EffectsSpec::strokeWidth, 3),
                       {1, 60},
                       {},
                       "%.0f",
                       px}}});
  effects.push_back({"glowOn",
                     QStringLiteral("Outer glow"),
                     &EffectsSpec::glowOn,
                     "glowColor",
                     &EffectsSpec::glowColor,
                     RGBA::white,
                     {{"glowOpacity",
                       QStringLiteral("Opacity"),
                       percent(&EffectsSpec::glowOpacity, 0.75),
                       {0, 100},
                       {},
                       "%.0f",
                       percentSign},
                      {"glowSize",
                       QStringLiteral("Size"),
                       number(&EffectsSpec::glowSize, 12),
                       {1, 150},
                       {},
                       "%.0f",
                       px}}});
  effects.push_back({"overlayOn",
                     QStringLiteral("Color overlay"),
                     &EffectsSpec::overlayOn,
                     "overlayColor",
                     &EffectsSpec::overlayColor,
                     RGBA::white,
                     {{"overlayOpacity",
                       QStringLiteral("Opacity"),
                       percent(&EffectsSpec::overlayOpacity, 1),
                       {0, 100},
                       {},
                       "%.0f",
                       percentSign}}});

  // Each pass adds a row and then its slider group to the column, so the blocks appear in table
  // order.
  for (std::size_t i = 0; i < effects.size(); ++i) {
    Effect& effect = effects[i];
    QHBoxLayout* line = row();
    // The flag is captured by copy because the table is local to the constructor, while the maker
    // runs at every later read and write. A reference to the entry would dangle.
    line->addWidget(checkBox(effect.flagName, effect.label,
                             [this, flag = effect.flag] { return b(flag, false); }));
    line->addStretch(1);
    // The stretch before the well pushes it to the right edge. Its member pointer and fallback are
    // copied for the same reason as the flag.
    line->addWidget(well(effect.colorName, effect.label + QStringLiteral(" color"),
                         [this, color = effect.color, fallback = effect.colorFallback] {
                           return b(color, fallback);
                         }));
    // Built once and shown or hidden with the effect, so a click never destroys a control.
    auto* group = new QWidget;
    auto* sliders = new QVBoxLayout(group);
    sliders->setContentsMargins(0, 0, 0, 0);
    sliders->setSpacing(Kit::pixels(7, buildScale()));
    // Moving empties the entry's label and binding maker, which is fine only because the table is
    // not read again for them.
    for (Slider& options : effect.sliders) sliders->addWidget(slider(std::move(options)));
    // The name is built from the flag, for example "shadowOnSliders".
    group->setObjectName(QString::fromUtf8(effect.flagName) + QStringLiteral("Sliders"));
    column_->addWidget(group);
    groups_[i] = group;
  }
  // This has to come last: syncValues() dereferences all four groups, which are null until the
  // loop has filled them.
  syncNow();
}

// Without a document or without the layer, the groups follow the defaults of EffectsSpec. With
// only the shadow and the glow on, groups 0 and 2 are shown and 1 and 3 hidden. The inherited
// sync, which this override must still call, runs after that.
void EffectsEditor::syncValues() {
  const std::shared_ptr<LumatelDocument> document = model_.doc();
  // The path is looked up from the id at each sync and not kept, so a layer that has moved in the
  // tree is still found.
  const std::optional<IndexPath> path = document ? document->path(id_) : std::optional<IndexPath>();
  const EffectsSpec effects = path ? document->layer(*path).effects : EffectsSpec();
  for (std::size_t i = 0; i < groups_.size(); ++i) groups_[i]->setVisible(effects.*kFlags[i]);
  ModelSyncing::syncValues();
}

}  // namespace lumatel
