/*
 * Builds the controls for one adjustment layer and ties each value to the layer's stored settings,
 * which are looked up again by document and id whenever they are needed. structureKey says which
 * layout is due, rebuild replaces the whole body when that changes, and syncValues only refreshes
 * the widgets already there. The shown channel and tone live in the editor, and the bindings read
 * them at each access, so switching either one redirects the same sliders to other stored values.
 * autoLevels stands apart: its result arrives later through a callback, which checks that nothing
 * has moved on before it writes.
 */
#include "app/panels/AdjustmentEditor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/ChromeButton.h"
#include "app/kit/ColorWell.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"
#include "app/kit/Look.h"
#include "app/kit/SegmentedControl.h"
#include "app/model/LumatelModel.h"
#include "app/panels/CurvesEditor.h"
#include "app/panels/Histogram.h"
#include "app/panels/HistogramCache.h"
#include "app/panels/HistogramView.h"

namespace lumatel {
namespace {

// The identity curve, from (0, 0) to (1, 1). It is what a channel without a stored curve reads as,
// and what a reset writes.
const std::vector<CurvePoint> kStraightLine{{0, 0}, {1, 1}};

// A wrapping note in the dim colour, as tall as its text needs.
QLabel* dimText(const QString& text, double size) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setFont(qaFont(size));
  label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Look::current().dim.color());
  label->setPalette(palette);
  return label;
}

// A menu entry of the photo filter: the text shown and the colour it writes into filterColor.
struct Preset {
  const char* name;
  RGBA color;
};
const Preset kPresets[] = {
    {"Warming (amber)", {0.925, 0.541, 0, 1}},
    {"Cooling (blue)", {0, 0.427, 1, 1}},
    {"Sepia", {0.675, 0.478, 0.2, 1}},
    {"Green", {0.1, 0.79, 0, 1}},
};

}  // namespace

// The qualified call skips this class's own syncNow, so opening the editor does not call finish on
// the histogram cache; the graphs fill in when their counts arrive.
AdjustmentEditor::AdjustmentEditor(LumatelModel& model, const Uuid& id, QWidget* parent)
    : EditorView(model, id, QStringLiteral("Adjustment"), parent) {
  setObjectName("adjustmentEditor");
  ModelSyncing::syncNow();
}

// Returns a copy, so a caller that keeps it holds a snapshot and not the live settings. The path
// is looked up by id on each call because the layer can move or vanish while the editor is open.
std::optional<AdjustmentSpec> AdjustmentEditor::spec() const {
  const std::shared_ptr<LumatelDocument> document = model_.doc();
  if (!document) return std::nullopt;
  const std::optional<IndexPath> path = document->path(id_);
  if (!path) return std::nullopt;
  return document->layer(*path).adjustment;
}

// The counts have to be finished before the sync; in the other order the graphs would be refreshed
// while their counts were still missing.
void AdjustmentEditor::syncNow() {
  HistogramCache::shared().finish();
  ModelSyncing::syncNow();
}

// Holds just what decides which widgets exist: with Colorize on and Tint off the key ends in " c
// -". Slider values, the channel and the tone are left out on purpose, because a change of key
// replaces the body and would end a drag in progress.
QString AdjustmentEditor::structureKey() const {
  const std::optional<AdjustmentSpec> settings = spec();
  if (!settings) return QStringLiteral("none");
  return QString::fromStdString(id_.string()) + QLatin1Char(' ') +
         QString::fromUtf8(rawValue(settings->type)) + (settings->colorize ? " c" : " -") +
         (settings->bwTint ? " t" : " -");
}

// Drops the old body, clears the pointers into it, and builds a new one from the settings as they
// are now. Without settings the editor stays empty, with body_ null.
void AdjustmentEditor::rebuild() {
  if (body_) {
    // A control of the old body may be sending the signal that ended it.
    body_->hide();
    body_->deleteLater();
  }
  // The old widgets live on until the event loop deletes them, so these pointers would dangle
  // later. Only the kinds that have such a part set its pointer again, and syncValues relies on
  // null for the rest.
  body_ = nullptr;
  channelPicker_ = tonePicker_ = nullptr;
  histogram_ = nullptr;
  curves_ = nullptr;
  presets_ = nullptr;
  const std::optional<AdjustmentSpec> settings = spec();
  if (!settings) return;
  // The body is filled before it joins the editor's column, so the column receives one finished
  // widget and a later rebuild has just that one to remove.
  body_ = new QWidget;
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Kit::pixels(8, buildScale()));
  buildLayout(column, *settings);
  column->addWidget(dimText(
      QStringLiteral("Adjustment layers never change pixels: hide, mask, re-edit or delete them "
                     "any time. They change every visible layer below (or only the layer below "
                     "when clipped)."),
      10.5));
  column_->addWidget(body_);
}

// Refreshes the current layout without creating anything. The graphs keep a channel number of
// their own and must be told the new one before they repaint; the pickers read channel_ and tone_
// directly and need only a repaint.
void AdjustmentEditor::syncValues() {
  // The picture may have changed: the graphs ask the cache again when they paint.
  if (histogram_) {
    histogram_->setChannel(channel_);
    histogram_->update();
  }
  if (curves_) {
    curves_->setChannel(channel_);
    curves_->update();
  }
  if (channelPicker_) channelPicker_->update();
  if (tonePicker_) tonePicker_->update();
  ModelSyncing::syncValues();
}

// Makes the binding for one number of the shown levels channel. The factor converts between stored
// and displayed units: with 255, a stored white point of 1 shows as 255 and a stored 0.2 as 51.
BindingMaker<double> AdjustmentEditor::levelsField(double LevelsChannel::*member, double fallback,
                                                   double factor) const {
  // The lambda is generic because field calls it with const settings to read and with mutable ones
  // to write; the decltype return follows that constness. The levels[0] inside decltype is never
  // evaluated, so an empty list does no harm there.
  const BindingMaker<double> stored = field<double>(
      [this, member](auto& s) -> decltype(&(s.levels[0].*member)) {
        // channel_ is read here, at each access, and not when the slider is built, which is why
        // changing the channel needs no new sliders. The cast turns a negative index into a huge
        // one, so the single bounds check covers both ends.
        const auto c = static_cast<std::size_t>(channel_);
        return c < s.levels.size() ? &(s.levels[c].*member) : nullptr;
      },
      fallback);
  if (factor == 1) return stored;
  return [stored, factor] { return scaled(stored(), factor); };
}

// Binds the whole point list of the shown channel as one value, so an edit replaces the list and
// leaves the other channels' curves alone. A channel past the end of the stored curves reads as
// the straight line.
BindingMaker<std::vector<CurvePoint>> AdjustmentEditor::curveField() const {
  return field<std::vector<CurvePoint>>(
      [this](auto& s) -> decltype(&s.curves[0]) {
        const auto c = static_cast<std::size_t>(channel_);
        return c < s.curves.size() ? &s.curves[c] : nullptr;
      },
      kStraightLine);
}

// The first call gives the maker and the second the binding. Only the channel on show is reset.
void AdjustmentEditor::resetCurve() { curveField()().set(kStraightLine); }

// Makes a picker whose segment values are the positions of their texts, so the order of the texts
// must match the meaning of the index: with RGB, Red, Green, Blue, choosing Green stores 2. The
// control keeps a reference to state, which therefore has to outlive it; channel_ and tone_ do,
// being members of the editor.
SegmentedControl* AdjustmentEditor::segments(const char* name, std::vector<QString> texts,
                                             int& state) {
  std::vector<SegmentedControl::Segment> list;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    list.push_back({.text = texts[i], .value = static_cast<int>(i)});
  }
  // The binding reads and writes the editor's own field and not the model, so switching channel or
  // tone is no edit of the picture.
  auto* control = new SegmentedControl(
      {.segments = std::move(list),
       .value = {[&state] { return state; }, [&state](const int& value) { state = value; }}});
  control->setObjectName(name);
  // The choice is the view's own: the controls show the chosen entry at once.
  connect(control, &SegmentedControl::activated, this, [this] { ModelSyncing::syncNow(); });
  return control;
}

// The spec passed in is a snapshot that only chooses the layout. The controls get makers that look
// the layer up again, so they must not capture values from this argument. It also hides the method
// of the same name, which is why the posterize case writes this->spec().
void AdjustmentEditor::buildLayout(QVBoxLayout* column, const AdjustmentSpec& spec) {
  const double scale = buildScale();
  const QString degrees = QStringLiteral("\u00B0");
  const QString percent = QStringLiteral("%");
  const auto add = [column](QWidget* widget) { column->addWidget(widget); };
  // Wraps a directly stored number in a maker; the member pointer says which field, and the value
  // is shown in the unit it is stored in.
  const auto plain = [this](double AdjustmentSpec::*member, double fallback) {
    return [this, member, fallback] { return bindAdj(model_, id_, member, fallback); };
  };
  const auto toggle = [this](bool AdjustmentSpec::*member, bool fallback) {
    return [this, member, fallback] { return bindAdj(model_, id_, member, fallback); };
  };
  // Asks the model at each call, so the graphs are not tied to the document that was open when
  // they were built.
  const auto documentSource = [this] { return model_.doc(); };
  const auto hint = [](const QString& text, double size) { return dimText(text, size); };

  switch (spec.type) {
    case AdjustmentType::levels: {
      channelPicker_ = segments("channel", {"RGB", "Red", "Green", "Blue"}, channel_);
      add(channelPicker_);
      histogram_ = new HistogramView(documentSource, channel_);
      histogram_->setObjectName("histogram");
      histogram_->setFixedHeight(Kit::pixels(70, scale));
      add(histogram_);
      // The black and white points are stored as 0 to 1 and shown as 0 to 255, hence the factor
      // 255. Their fallbacks are in stored units, so the 1 given for white shows as 255.
      add(slider({"levels.inBlack",
                  QStringLiteral("Input black"),
                  levelsField(&LevelsChannel::inBlack, 0, 255),
                  {0, 254}}));
      add(slider({"levels.inWhite",
                  QStringLiteral("Input white"),
                  levelsField(&LevelsChannel::inWhite, 1, 255),
                  {1, 255}}));
      // Gamma is a plain exponent with no 0 to 255 scale, so its factor is 1 and the stored
      // binding is used as it is.
      add(slider({"levels.gamma",
                  QStringLiteral("Midtones (gamma)"),
                  levelsField(&LevelsChannel::gamma, 1, 1),
                  {0.1, 5},
                  {},
                  "%.2f"}));
      add(slider({"levels.outBlack",
                  QStringLiteral("Output black"),
                  levelsField(&LevelsChannel::outBlack, 0, 255),
                  {0, 255}}));
      add(slider({"levels.outWhite",
                  QStringLiteral("Output white"),
                  levelsField(&LevelsChannel::outWhite, 1, 255),
                  {0, 255}}));
      auto* button = new ChromeButton(QStringLiteral("Auto Levels"), false, true);
      button->setObjectName("autoLevels");
      connect(button, &QAbstractButton::clicked, this, [this] { autoLevels(); });
      // Added with an alignment and not through add, so the button keeps its own width instead of
      // stretching across the column.
      column->addWidget(button, 0, Qt::AlignLeft);
      break;
    }
    case AdjustmentType::curves: {
      channelPicker_ = segments("channel", {"RGB", "Red", "Green", "Blue"}, channel_);
      add(channelPicker_);
      // The binding finds its curve through channel_ when it is used, so the editor edits the
      // right list after a channel switch; setChannel only has to change the histogram and the
      // stroke colour.
      curves_ = new CurvesEditor(fresh(curveField()), documentSource, channel_, scale);
      curves_->setObjectName("curves");
      curves_->setFixedHeight(Kit::pixels(240, scale));
      add(curves_);
      add(hint(QStringLiteral("Click to add a point, drag to shape, drag a point off the graph "
                              "to remove it."),
               10.5));
      auto* button = new ChromeButton(QStringLiteral("Reset curve"), false, true);
      button->setObjectName("resetCurve");
      connect(button, &QAbstractButton::clicked, this, [this] { resetCurve(); });
      column->addWidget(button, 0, Qt::AlignLeft);
      break;
    }
    case AdjustmentType::hueSaturation:
      add(checkBox("colorize", QStringLiteral("Colorize"),
                   toggle(&AdjustmentSpec::colorize, false)));
      // Colorize has hue and saturation fields of its own, so turning it on and off again brings
      // back the earlier shift values. The hue here is an absolute angle from 0 to 360, while the
      // other branch shifts by up to 180 degrees either way. The switch is part of structureKey,
      // so this choice is made again when it flips.
      if (spec.colorize) {
        add(slider({"colorizeHue",
                    QStringLiteral("Hue"),
                    plain(&AdjustmentSpec::colorizeHue, 0),
                    {0, 360},
                    {},
                    "%.0f",
                    degrees}));
        add(slider({"colorizeSaturation",
                    QStringLiteral("Saturation"),
                    plain(&AdjustmentSpec::colorizeSaturation, 25),
                    {0, 100}}));
      } else {
        add(slider({"hue",
                    QStringLiteral("Hue"),
                    plain(&AdjustmentSpec::hue, 0),
                    {-180, 180},
                    {},
                    "%.0f",
                    degrees}));
        add(slider({"saturation",
                    QStringLiteral("Saturation"),
                    plain(&AdjustmentSpec::saturation, 0),
                    {-100, 100}}));
      }
      add(slider({"lightness",
                  QStringLiteral("Lightness"),
                  plain(&AdjustmentSpec::lightness, 0),
                  {-100, 100}}));
      break;
    case AdjustmentType::colorBalance: {
      tonePicker_ = segments("tone", {"Shadows", "Midtones", "Highlights"}, tone_);
      add(tonePicker_);
      const char* names[] = {"balance.cyanRed", "balance.magentaGreen", "balance.yellowBlue"};
      const QString labels[] = {QStringLiteral("Cyan \u2194 Red"),
                                QStringLiteral("Magenta \u2194 Green"),
                                QStringLiteral("Yellow \u2194 Blue")};
      // The table is indexed by tone first and colour axis second. With Midtones chosen, the
      // Cyan-Red slider edits balance[1][0]; after a switch to Highlights the same slider edits
      // balance[2][0].
      for (std::size_t k = 0; k < 3; ++k) {
        add(slider({names[k],
                    labels[k],
                    field<double>(
                        [this, k](auto& s) -> decltype(&s.balance[0][0]) {
                          // The tone is checked before its row is measured; reversed, the size
                          // call would index past the end of a short table.
                          const auto t = static_cast<std::size_t>(tone_);
                          return t < s.balance.size() && k < s.balance[t].size() ? &s.balance[t][k]
                                                                                 : nullptr;
                        },
                        0.0),
                    {-100, 100}}));
      }
      add(checkBox("preserveLuminosity", QStringLiteral("Preserve luminosity"),
                   toggle(&AdjustmentSpec::preserveLuminosity, true)));
      break;
    }
    case AdjustmentType::vibrance:
      add(slider({"vibrance",
                  QStringLiteral("Vibrance (protects already-colorful areas and skin)"),
                  plain(&AdjustmentSpec::vibrance, 0),
                  {-100, 100}}));
      add(slider({"vibranceSaturation",
                  QStringLiteral("Saturation"),
                  plain(&AdjustmentSpec::vibranceSaturation, 0),
                  {-100, 100}}));
      break;
    case AdjustmentType::blackWhite: {
      const char* names[] = {"bw.reds",  "bw.yellows", "bw.greens",
                             "bw.cyans", "bw.blues",   "bw.magentas"};
      const char* labels[] = {"Reds", "Yellows", "Greens", "Cyans", "Blues", "Magentas"};
      // The position in names and labels is also the index into the stored weights, so the three
      // orders must stay the same. A weight missing from a short list shows as 50 percent and
      // takes no writes.
      for (std::size_t i = 0; i < 6; ++i) {
        add(slider({names[i],
                    QString::fromLatin1(labels[i]),
                    field<double>(
                        [i](auto& s) -> decltype(&s.bw[0]) {
                          return i < s.bw.size() ? &s.bw[i] : nullptr;
                        },
                        50.0),
                    {-200, 300},
                    {},
                    "%.0f",
                    percent}));
      }
      add(checkBox("bwTint", QStringLiteral("Tint"), toggle(&AdjustmentSpec::bwTint, false)));
      // The tint sliders exist only while Tint is on; the flag is part of structureKey, so ticking
      // the box brings them in by a rebuild.
      if (spec.bwTint) {
        add(slider({"bwTintHue",
                    QStringLiteral("Tint hue"),
                    plain(&AdjustmentSpec::bwTintHue, 35),
                    {0, 360},
                    {},
                    "%.0f",
                    degrees}));
        add(slider({"bwTintSaturation",
                    QStringLiteral("Tint strength"),
                    plain(&AdjustmentSpec::bwTintSaturation, 20),
                    {0, 100}}));
      }
      break;
    }
    case AdjustmentType::photoFilter: {
      auto* line = new QHBoxLayout;
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(Kit::pixels(8, scale));
      line->setAlignment(Qt::AlignVCenter);
      line->addWidget(titledWell(well("filterColor", QStringLiteral("Filter color"),
                                      [this] {
                                        return bindAdj(model_, id_, &AdjustmentSpec::filterColor,
                                                       RGBA(1, 0.6, 0, 1));
                                      }),
                                 QStringLiteral("Filter color")));
      presets_ = new QPushButton(QStringLiteral("Presets"));
      presets_->setObjectName("presets");
      presets_->setFont(qaFont(11, FontWeight::medium));
      presets_->setFixedWidth(Kit::pixels(90, scale));
      // Tab can reach the button, but a click does not take the focus from the control that has
      // it.
      presets_->setFocusPolicy(Qt::TabFocus);
      // setMenu does not take ownership, so the button is made the menu's parent and the menu goes
      // with it at the next rebuild.
      auto* menu = new QMenu(presets_);
      for (const Preset& preset : kPresets) {
        // The colour is copied into the action, and the editor is the connection's context, so the
        // action stops working once the editor is gone. The white is only the fallback for reading
        // and never reaches the layer from here.
        menu->addAction(QString::fromUtf8(preset.name), this, [this, color = preset.color] {
          bindAdj(model_, id_, &AdjustmentSpec::filterColor, RGBA::white).set(color);
        });
      }
      presets_->setMenu(menu);
      line->addWidget(presets_);
      line->addStretch(1);
      column->addLayout(line);
      // Density is stored as a fraction and shown as a percentage: the fallback 0.25 appears as
      // 25.
      add(slider(
          {"density",
           QStringLiteral("Density"),
           [this] { return scaled(bindAdj(model_, id_, &AdjustmentSpec::density, 0.25), 100); },
           {0, 100},
           {},
           "%.0f",
           percent}));
      add(checkBox("preserveLuminosity", QStringLiteral("Preserve luminosity"),
                   toggle(&AdjustmentSpec::preserveLuminosity, true)));
      break;
    }
    case AdjustmentType::gradientMap: {
      auto* line = new QHBoxLayout;
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(Kit::pixels(8, scale));
      line->setAlignment(Qt::AlignVCenter);
      // The two wells edit the first and the last stop and leave any between them as they are.
      // With a single stop both show and edit that same one; with none they show black and white
      // and ignore writes.
      line->addWidget(titledWell(well("stops.first", QStringLiteral("Shadows"),
                                      field<RGBA>(
                                          [](auto& s) -> decltype(&s.stops[0].color) {
                                            return s.stops.empty() ? nullptr
                                                                   : &s.stops.front().color;
                                          },
                                          RGBA::black)),
                                 QStringLiteral("Shadows")));
      line->addWidget(titledWell(well("stops.last", QStringLiteral("Highlights"),
                                      field<RGBA>(
                                          [](auto& s) -> decltype(&s.stops[0].color) {
                                            return s.stops.empty() ? nullptr
                                                                   : &s.stops.back().color;
                                          },
                                          RGBA::white)),
                                 QStringLiteral("Highlights")));
      line->addStretch(1);
      column->addLayout(line);
      add(checkBox("reverse", QStringLiteral("Reverse"), toggle(&AdjustmentSpec::reverse, false)));
      break;
    }
    case AdjustmentType::posterize:
      add(slider({"posterizeLevels",
                  QStringLiteral("Levels"),
                  [this]() -> Binding<double> {
                    return {
                        [this] {
                          const std::optional<AdjustmentSpec> settings = this->spec();
                          return settings ? static_cast<double>(settings->posterizeLevels) : 4.0;
                        },
                        [this](const double& value) {
                          bindAdj(model_, id_, &AdjustmentSpec::posterizeLevels, std::int64_t{4})
                              .set(static_cast<std::int64_t>(std::trunc(value)));
                        }};
                  },
                  {2, 32},
                  1}));
      break;
    case AdjustmentType::threshold:
      add(slider({"thresholdLevel",
                  QStringLiteral("Threshold level"),
                  plain(&AdjustmentSpec::thresholdLevel, 128),
                  {1, 255}}));
      break;
    case AdjustmentType::brightnessContrast:
      add(slider({"brightness",
                  QStringLiteral("Brightness"),
                  plain(&AdjustmentSpec::brightness, 0),
                  {-150, 150}}));
      add(slider({"contrast",
                  QStringLiteral("Contrast"),
                  plain(&AdjustmentSpec::contrast, 0),
                  {-100, 100}}));
      break;
    case AdjustmentType::exposure:
      // The plus in the format shows the direction of the change: 1.5 reads "+1.50". The offset
      // below gets a third decimal because its whole range is only one unit wide.
      add(slider({"exposure",
                  QStringLiteral("Exposure (stops)"),
                  plain(&AdjustmentSpec::exposure, 0),
                  {-5, 5},
                  {},
                  "%+.2f"}));
      add(slider({"offset",
                  QStringLiteral("Offset"),
                  plain(&AdjustmentSpec::offset, 0),
                  {-0.5, 0.5},
                  {},
                  "%+.3f"}));
      add(slider({"gammaCorrection",
                  QStringLiteral("Gamma correction"),
                  plain(&AdjustmentSpec::gammaCorrection, 1),
                  {0.1, 3},
                  {},
                  "%.2f"}));
      break;
    // Inverting has no setting to bind, so this layout is text only.
    case AdjustmentType::invert:
      add(hint(QStringLiteral("Turns every color into its opposite. Lower the layer's opacity "
                              "for a softer look."),
               11.5));
      break;
  }
}

// Remembers the document, its change count and the settings, starts the count and returns; the
// step is written in the callback. The callback does not touch the editor, so closing or
// rebuilding the panel in the meantime does not matter.
void AdjustmentEditor::autoLevels() {
  const std::shared_ptr<LumatelDocument> document = model_.doc();
  if (!document) return;
  const std::optional<AdjustmentSpec> atPress = spec();
  if (!atPress) return;
  const std::int64_t change = document->changeCount();
  // The picture is counted without this layer, so the result does not depend on the levels
  // it sets; it is applied only to the picture and settings it was measured for.
  HistogramCache::shared().countWithout(
      document, id_,
      [model = QPointer<LumatelModel>(&model_), weak = std::weak_ptr<LumatelDocument>(document),
       id = id_, change, atPress](const HistogramCounts& counts) {
        // The callback's own hold on the document is weak, so it does not keep a closed picture
        // alive. The tests run in this order because each needs the one before: the model and
        // document must exist before they can be compared, and the document must be current before
        // its change count means anything.
        const std::shared_ptr<LumatelDocument> now = weak.lock();
        if (!model || !now || model->doc() != now || now->changeCount() != change) return;
        const std::optional<LumatelLayer> layer = now->layer(id);
        if (!layer || layer->adjustment != atPress) return;
        // Counts that give no range end here, before setLayer, so no step is recorded for them.
        const std::optional<LevelsRange> range = autoLevelsRange(counts);
        if (!range) return;
        model->setLayer(id, "Auto Levels", false, [range](LumatelLayer& stored) {
          if (!stored.adjustment || stored.adjustment->levels.empty()) return;
          // The range comes in 0 to 255 steps and is stored as a fraction: a low end of 51 becomes
          // 0.2. Entry 0 is the composite, whichever channel is on show; its gamma and output
          // points stay as they were.
          stored.adjustment->levels[0].inBlack = range->lo / 255.0;
          stored.adjustment->levels[0].inWhite = range->hi / 255.0;
        });
      });
}

}  // namespace lumatel
