/*
 * Replaces the panel's whole body when the active layer or its kind changes, and otherwise updates
 * only the name, the two switches and a group's hint. structureKey() tells the two cases apart,
 * rebuild() makes the new body and notes its layer in shown_, and syncValues() fills that body
 * only while shown_ is still the active layer. Editors and switches are given the layer's id, not
 * a pointer, so they do not depend on where the layer sits in the tree.
 */
#include "app/panels/PropertiesPanel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/kit/CountText.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"
#include "app/kit/Look.h"
#include "app/kit/QaAnodizedPill.h"
#include "app/model/LumatelModel.h"
#include "app/panels/AdjustmentEditor.h"
#include "app/panels/EffectsEditor.h"
#include "app/panels/FillEditorPanel.h"
#include "app/panels/ShapeEditorPanel.h"
#include "app/panels/TextEditorPanel.h"

namespace lumatel {
namespace {

// The rule between the kind's editor and the effects.
class Rule : public QWidget {
 public:
  // One pixel high at any kit scale. The colour is looked up at each paint, so a repaint is enough
  // to follow a change of look.
  Rule() { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), (Look::current().metalMid * 0.3).color());
  }
};

// A wrapping hint in the dim colour, as tall as its text needs.
QLabel* hintText(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setFont(qaFont(11.5));
  label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  // Unlike the rule's, this colour is read once and stored in the label, so a different look
  // reaches the text only when the body is built again.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Look::current().dim.color());
  label->setPalette(palette);
  return label;
}

// Groups and adjustment layers are left out: their bodies get neither the effects editor nor the
// rule above it.
bool carriesEffects(LumatelLayerKind kind) {
  return kind == LumatelLayerKind::pixel || kind == LumatelLayerKind::fill ||
         kind == LumatelLayerKind::text || kind == LumatelLayerKind::shape;
}

}  // namespace

PropertiesPanel::PropertiesPanel(LumatelModel& model, QWidget* parent)
    : ModelView(parent), model_(model) {
  setObjectName("propertiesPanel");
  scroll_ = new QScrollArea;
  scroll_->setObjectName("propertiesScroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->viewport()->setAutoFillBackground(false);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll_);
  watch(&model_, &LumatelModel::changed);
  // Comes last because the first sync builds a body and puts it into scroll_, which must exist by
  // then. It fills the panel without waiting for the model's first change.
  syncNow();
}

QString PropertiesPanel::kindTitle(LumatelLayerKind kind) {
  switch (kind) {
    case LumatelLayerKind::pixel:
      return QStringLiteral("Pixel layer");
    case LumatelLayerKind::adjustment:
      return QStringLiteral("Adjustment layer");
    case LumatelLayerKind::fill:
      return QStringLiteral("Fill layer");
    case LumatelLayerKind::text:
      return QStringLiteral("Text layer");
    case LumatelLayerKind::shape:
      return QStringLiteral("Shape layer");
    case LumatelLayerKind::group:
      return QStringLiteral("Group");
  }
  return {};
}

QString PropertiesPanel::groupHint(std::size_t children) {
  // The number covers direct children only: a group that holds two groups of five layers each
  // counts two.
  return QStringLiteral("Group of ") +
         counted(static_cast<long long>(children), QStringLiteral("layer"),
                 QStringLiteral("layers")) +
         QStringLiteral(
             ". Opacity, blend mode and a mask apply to the whole group. Adjustment layers "
             "inside a group only change that group.");
}

// Looks the layer up afresh on each call, by id and then by path, as its place in the tree can
// change. The result is null without a document, without an active layer, or when the tree has no
// layer of that id. The pointer leads into the live tree, so use it before anything changes the
// document and do not store it.
const LumatelLayer* PropertiesPanel::activeLayer() const {
  const std::shared_ptr<LumatelDocument> document = model_.doc();
  if (!document || !document->activeID()) return nullptr;
  const std::optional<IndexPath> path = document->path(*document->activeID());
  return path ? &document->layer(*path) : nullptr;
}

QString PropertiesPanel::structureKey() const {
  const LumatelLayer* active = activeLayer();
  const QString generation = QString::number(generation_);
  if (!active) return generation;
  // The kind is in the key because a layer that keeps its id but becomes another kind needs a
  // different editor. With no active layer the key is the generation alone, so going from a layer
  // to none counts as a change of structure. A different generation_ gives a new body for the same
  // layer.
  return generation + QLatin1Char(' ') + QString::fromStdString(active->id.string()) +
         QLatin1Char(' ') + QString::fromUtf8(rawValue(active->kind));
}

void PropertiesPanel::rebuild() {
  if (body_) {
    // A switch or an editor of the old body may be sending the signal that ended it.
    body_->hide();
    body_->deleteLater();
  }
  // Cleared before building, because each body makes only some of these: a group has no editor or
  // effects, and the empty panel has none of the layer's widgets. A pointer left over would lead
  // into the old body, which is about to be deleted.
  empty_ = nullptr;
  name_ = nullptr;
  pill_ = nullptr;
  clip_ = lock_ = nullptr;
  hint_ = nullptr;
  editor_ = nullptr;
  effects_ = nullptr;
  divider_ = nullptr;

  const LumatelLayer* active = activeLayer();
  // Records which layer the widgets belong to, so that syncValues() does not write another layer's
  // values into them.
  shown_ = active ? std::optional(active->id) : std::nullopt;
  QWidget* body = nullptr;
  if (active) {
    body = buildLayerBody(*active);
  } else {
    body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(Kit::pixels(2, buildScale()), 0, Kit::pixels(2, buildScale()), 0);
    empty_ = hintText(QStringLiteral("No layer selected."));
    empty_->setFont(qaFont(13));
    column->addWidget(empty_);
    column->addStretch(1);
  }
  body->setAutoFillBackground(false);
  body_ = body;
  // The scroll area deletes the body it held; the old one is out of it already.
  if (QWidget* old = scroll_->takeWidget(); old && old != body) old->setParent(nullptr);
  scroll_->setWidget(body);
}

QWidget* PropertiesPanel::buildLayerBody(const LumatelLayer& layer) {
  const double scale = buildScale();
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  const int inset = Kit::pixels(2, scale);
  column->setContentsMargins(inset, 0, inset, 0);
  column->setSpacing(Kit::pixels(10, scale));

  auto* header = new QHBoxLayout;
  name_ = new ElidedLabel(QString::fromStdString(layer.name), qaFont(14, FontWeight::heavy));
  name_->setObjectName("layerName");
  header->addWidget(name_, 1);
  pill_ = new QaAnodizedPill(kindTitle(layer.kind).toUpper(), Look::current().accent.color());
  header->addWidget(pill_);
  column->addLayout(header);

  auto* switches = new QHBoxLayout;
  switches->setSpacing(Kit::pixels(10, scale));
  const auto toggle = [&](const char* name, const QString& label, bool clip) {
    auto* box = new QCheckBox(label);
    box->setObjectName(name);
    box->setFont(qaFont(11));
    // Tab reaches the box but a click does not move the keyboard focus to it, so the focus stays
    // where the user was working.
    box->setFocusPolicy(Qt::TabFocus);
    // Every click flips the flag, whatever the box shows.
    connect(box, &QCheckBox::clicked, this, [this, clip, id = layer.id] {
      if (clip) {
        model_.toggleClip(id);
      } else {
        model_.toggleLock(id);
      }
    });
    switches->addWidget(box);
    return box;
  };
  clip_ = toggle("isClipping", QStringLiteral("Clip to layer below"), true);
  lock_ = toggle("isLocked", QStringLiteral("Locked"), false);
  switches->addStretch(1);
  column->addLayout(switches);

  // Four kinds get an editor and two only a hint. A text layer ends up with its editor, the rule
  // and the effects; a pixel layer with a hint, the rule and the effects; an adjustment with its
  // editor alone and a group with its hint alone.
  switch (layer.kind) {
    case LumatelLayerKind::pixel:
      hint_ = hintText(QStringLiteral(
          "Pixel layer: paint, retouch and filter it directly. Add a mask (Layers \u25B8 mask "
          "button) to hide parts without erasing."));
      column->addWidget(hint_);
      break;
    case LumatelLayerKind::group:
      hint_ = hintText(groupHint(layer.children.size()));
      column->addWidget(hint_);
      break;
    case LumatelLayerKind::text:
      editor_ = new TextEditorPanel(model_, layer.id);
      break;
    case LumatelLayerKind::shape:
      editor_ = new ShapeEditorPanel(model_, layer.id);
      break;
    case LumatelLayerKind::fill:
      editor_ = new FillEditorPanel(model_, layer.id);
      break;
    case LumatelLayerKind::adjustment:
      editor_ = new AdjustmentEditor(model_, layer.id);
      break;
  }
  if (editor_) column->addWidget(editor_);
  if (carriesEffects(layer.kind)) {
    divider_ = new Rule;
    column->addWidget(divider_);
    effects_ = new EffectsEditor(model_, layer.id);
    column->addWidget(effects_);
  }
  // Takes the height left over, so the parts above stay together at the top when the body is
  // shorter than the panel.
  column->addStretch(1);
  return body;
}

void PropertiesPanel::syncValues() {
  // name_, clip_ and lock_ are made only for a layer's body, so without shown_ they are null and
  // must not be reached. The id check below stops the same way when the active layer is no longer
  // the one the body was built for.
  if (!shown_) return;
  const LumatelLayer* layer = activeLayer();
  if (!layer || layer->id != *shown_) return;
  const QString name = QString::fromStdString(layer->name);
  if (name_->text() != name) name_->setText(name);
  showIn(clip_, [&](QCheckBox* box) { box->setChecked(layer->isClipping); });
  showIn(lock_, [&](QCheckBox* box) { box->setChecked(layer->isLocked); });
  // hint_ exists here because the kind is part of the structure key, so the body of a group was
  // built as one. Among the hints only the group's depends on a value, its number of children;
  // comparing first avoids setting the same text again.
  if (layer->kind == LumatelLayerKind::group) {
    const QString text = groupHint(layer->children.size());
    if (hint_->text() != text) hint_->setText(text);
  }
}

}  // namespace lumatel
