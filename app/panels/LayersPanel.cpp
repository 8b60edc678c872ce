/*
 * Builds the layer list with its blend menu, sliders and toolbar, and keeps them in step with the
 * model. Controls only send commands to the model; what they display comes back through a sync
 * when the model changes. A sync asks structureKey first, which also refills listed_, then rebuild
 * matches row widgets to that list when the structure has changed, and syncValues pushes the
 * values into the rows and controls. listed_ points into the document's own layers, so it is good
 * only for the sync that filled it.
 */
#include "app/panels/LayersPanel.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/kit/Caption.h"
#include "app/kit/DoubleSlider.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitPainters.h"
#include "app/kit/KitScale.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/LookText.h"
#include "app/kit/LumatelPanel.h"
#include "app/kit/MenuText.h"
#include "app/kit/MiniRound.h"
#include "app/model/LumatelModel.h"
#include "app/panels/LayerKindText.h"
#include "app/panels/LayerRowView.h"
#include "app/panels/PanelScrollArea.h"

namespace lumatel {
namespace {

const QColor kSystemRed(255, 59, 48);

// The rows of the layer list in the order shown, as the document's rows() lists them, without
// copying a layer.
template <class Listed>
void listRows(const std::vector<LumatelLayer>& layers, int depth, std::vector<Listed>& out) {
  // Walks from the back, so the last layer in the vector becomes the top row. A group is followed
  // directly by its children one level deeper, and a collapsed group lists only itself. The stored
  // address points into the vector and dies with any change to it.
  for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
    out.push_back({layer->id, depth, &*layer});
    if (layer->isGroup() && layer->isExpanded) listRows(layer->children, depth + 1, out);
  }
}

// Takes 0 to 100, while wholePercent is given a fraction: 25 goes in as 0.25.
QString percentText(double percent) {
  return QString::number(wholePercent(percent / 100)) + QLatin1Char('%');
}

// The rounded well behind the list.
class ListWell : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Scale and colour are read at each paint, so a change of either shows at the next repaint.
    fillShape(painter, KitShape::roundedRect(QRectF(rect()), 10 * Kit::scaleOf(this)),
              (Look::current().well * 0.85).color());
  }
};

// A toolbar menu shown as its symbol, 30 points wide.
class SymbolMenuButton : public QToolButton {
 public:
  SymbolMenuButton(std::string symbol, const QString& help, QMenu* menu)
      : symbol_(std::move(symbol)) {
    setToolTip(help);
    setAccessibleName(help);
    setMenu(menu);
    // setMenu does not take ownership, so the button becomes the parent and deletes the menu with
    // itself. The window flags are passed along because setParent without them would clear the
    // popup type and turn the menu into an embedded child.
    menu->setParent(this, menu->windowFlags());
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::NoFocus);
    // The button has no parent yet, so its size comes from the general scale, while painting asks
    // for the widget's own.
    const double scale = Kit::scale();
    setFixedSize(Kit::pixels(30, scale), Kit::pixels(22, scale));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (isDown()) painter.setOpacity(0.6);
    const double side = 10.5 * Kit::scaleOf(this);
    const QRectF area(rect());
    drawSymbol(painter, symbol_,
               QRectF(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
               Look::current().text.color());
  }

 private:
  std::string symbol_;
};

// The text colour is baked into the pixmap here, so an icon keeps the look that was current when
// it was made.
QIcon symbolIcon(std::string_view symbol) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  drawSymbol(painter, symbol, QRectF(1, 1, 14, 14), Look::current().text.color());
  return QIcon(pixmap);
}

}  // namespace

LayersPanel::LayersPanel(LumatelModel& model, QWidget* parent) : ModelView(parent), model_(model) {
  setObjectName("layersPanel");
  const double scale = buildScale();
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Kit::pixels(6, scale));
  // The build methods set the widget pointers that syncValues uses without checks, so all of them
  // must run before the first sync.
  column->addWidget(buildHeader());
  column->addWidget(buildSliders());
  column->addWidget(buildList(), 1);
  column->addWidget(buildToolbar());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new LumatelPanel(content, 18, 8));
  watch(&model_, &LumatelModel::changed);
  syncNow();
}

QWidget* LayersPanel::buildHeader() {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new Caption(QStringLiteral("Layers")));
  row->addStretch(1);
  blend_ = new QPushButton;
  blend_->setObjectName("blendMenu");
  blend_->setFixedWidth(Kit::pixels(120, buildScale()));
  blend_->setFont(qaFont(11, FontWeight::regular));
  blend_->setFocusPolicy(Qt::NoFocus);
  blendMenu_ = new QMenu(blend_);
  for (std::size_t i = 0; i < caseCount<BlendMode>(); ++i) {
    // The loop index is cast straight to the enum, which needs the cases to be numbered from 0
    // without gaps.
    const auto mode = static_cast<BlendMode>(i);
    QAction* item = blendMenu_->addAction(menuText(QString::fromUtf8(displayName(mode))));
    item->setObjectName(QString::fromUtf8(rawValue(mode)));
    connect(item, &QAction::triggered, this, [this, mode] {
      // bound_ is read when the item is chosen, not when the menu is built, so the command goes to
      // the layer active at the last sync. With no active layer it does nothing.
      if (!bound_) return;
      model_.setLayer(*bound_, "Blend Mode", false,
                      [mode](LumatelLayer& layer) { layer.blendMode = mode; });
    });
  }
  blend_->setMenu(blendMenu_);
  row->addWidget(blend_);
  return header;
}

// Makes one labelled slider for whichever layer field is passed in. The slider and readout come
// back through the reference parameters, so the caller's members are set when it returns. The
// slider runs from 0 to 100 and the field from 0 to 1: a slider value of 40 is stored as 0.4.
QWidget* LayersPanel::miniSlider(const QString& label, DoubleSlider*& slider, LookText*& readout,
                                 const std::string& step, double LumatelLayer::*field) {
  const double scale = buildScale();
  auto* group = new QWidget;
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Kit::pixels(4, scale));
  row->addWidget(new LookText(label, qaFont(10.5, FontWeight::bold), &Look::dim));
  slider = new DoubleSlider(0, 100, std::nullopt);
  slider->setFocusPolicy(Qt::NoFocus);
  QPalette tint = slider->palette();
  tint.setColor(QPalette::Highlight, Look::current().accent.color());
  slider->setPalette(tint);
  row->addWidget(slider, 1);
  readout = new LookText(QStringLiteral("100%"),
                         kitFont(FontDesign::monospaced, 10, FontWeight::bold), &Look::text);
  // A fixed width keeps the slider from changing length as the readout goes from one digit to
  // three.
  readout->setFixedWidth(Kit::pixels(34, scale));
  row->addWidget(readout);
  connect(slider, &DoubleSlider::doubleValueChanged, this, [this, step, field](double value) {
    if (!bound_) return;
    model_.setLayer(*bound_, step, true,
                    [field, value](LumatelLayer& layer) { layer.*field = value / 100; });
  });
  return group;
}

QWidget* LayersPanel::buildSliders() {
  sliders_ = new QWidget;
  auto* row = new QHBoxLayout(sliders_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Kit::pixels(8, buildScale()));
  row->addWidget(miniSlider(QStringLiteral("Opacity"), opacity_, opacityText_, "Opacity",
                            &LumatelLayer::opacity));
  // The fill group is kept in its own member because syncValues hides it separately from the
  // opacity slider beside it.
  fillGroup_ = miniSlider(QStringLiteral("Fill"), fill_, fillText_, "Fill Opacity",
                          &LumatelLayer::fillOpacity);
  row->addWidget(fillGroup_);
  return sliders_;
}

QWidget* LayersPanel::buildList() {
  auto* well = new ListWell;
  auto* inside = new QVBoxLayout(well);
  inside->setContentsMargins(0, 0, 0, 0);
  rowsHost_ = new QWidget;
  rowsLayout_ = new QVBoxLayout(rowsHost_);
  const int pad = Kit::pixels(2, buildScale());
  rowsLayout_->setContentsMargins(0, pad, 0, pad);
  rowsLayout_->setSpacing(Kit::pixels(3, buildScale()));
  // The stretch stays the last item: rows are inserted at indexes before it, so a short list sits
  // at the top of the well.
  rowsLayout_->addStretch(1);
  // The well behind shows through the list.
  list_ = panelScrollArea(QStringLiteral("layerList"), rowsHost_);
  inside->addWidget(list_);
  return well;
}

QWidget* LayersPanel::buildToolbar() {
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Kit::pixels(5, buildScale()));
  // Adds a round button to the bar and to buttons_, in the order of the calls. The menu buttons
  // below are not part of buttons_, so its indexes skip them.
  const auto button = [&](std::string symbol, const QString& help, std::function<void()> action,
                          std::optional<QColor> tint = std::nullopt) {
    auto* round = new MiniRound(
        {.symbol = std::move(symbol), .tint = tint, .help = help, .action = std::move(action)});
    buttons_.push_back(round);
    row->addWidget(round);
  };
  button("plus", QStringLiteral("New layer"), [this] { model_.addLayer(); });
  button("folder.badge.plus", QStringLiteral("Group the layer"), [this] { model_.addGroup(); });

  auto* adjustments = new QMenu;
  for (std::size_t i = 0; i < caseCount<AdjustmentType>(); ++i) {
    const auto type = static_cast<AdjustmentType>(i);
    QAction* item = adjustments->addAction(symbolIcon(symbol(type)),
                                           menuText(QString::fromUtf8(displayName(type))));
    item->setObjectName(QString::fromUtf8(rawValue(type)));
    connect(item, &QAction::triggered, this, [this, type] { model_.addAdjustment(type); });
  }
  adjustmentMenu_ = new SymbolMenuButton("circle.lefthalf.filled",
                                         QStringLiteral("New adjustment layer"), adjustments);
  row->addWidget(adjustmentMenu_);

  // The panel is the context of the connection, so Qt drops it when the panel is destroyed and the
  // captured pointer is not used afterwards.
  const auto addItem = [this](QMenu* menu, const char* label, std::function<void()> run) {
    connect(menu->addAction(QString::fromUtf8(label)), &QAction::triggered, this, std::move(run));
  };
  auto* fills = new QMenu;
  addItem(fills, "Solid Color", [this] { model_.addFill(FillKind::solid); });
  addItem(fills, "Linear Gradient", [this] { model_.addFill(FillKind::linearGradient); });
  addItem(fills, "Radial Gradient", [this] { model_.addFill(FillKind::radialGradient); });
  addItem(fills, "Pattern", [this] { model_.addFill(FillKind::pattern); });
  fillMenu_ = new SymbolMenuButton("paintbrush.fill", QStringLiteral("New fill layer"), fills);
  row->addWidget(fillMenu_);

  auto* masks = new QMenu;
  addItem(masks, "Reveal All", [this] { model_.addMask(NewMask::revealAll); });
  addItem(masks, "Hide All", [this] { model_.addMask(NewMask::hideAll); });
  addItem(masks, "Reveal Selection", [this] { model_.addMask(NewMask::revealSelection); });
  addItem(masks, "Hide Selection", [this] { model_.addMask(NewMask::hideSelection); });
  masks->addSeparator();
  addItem(masks, "Invert Mask", [this] { model_.invertMask(); });
  addItem(masks, "Mask On / Off", [this] { model_.toggleMaskEnabled(); });
  addItem(masks, "Apply Mask", [this] { model_.applyMask(); });
  addItem(masks, "Delete Mask", [this] { model_.deleteMask(); });
  maskMenu_ =
      new SymbolMenuButton("rectangle.dashed.badge.record", QStringLiteral("Layer mask"), masks);
  row->addWidget(maskMenu_);

  button("fx", QStringLiteral("Layer effects (shadow, stroke, glow, color)"),
         [this] { model_.setSheet(Sheet::of(Sheet::Kind::layerEffects)); });
  row->addStretch(1);
  button("arrow.up", QStringLiteral("Move up"), [this] { model_.moveLayer(true); });
  button("arrow.down", QStringLiteral("Move down"), [this] { model_.moveLayer(false); });
  button("plus.square.on.square", QStringLiteral("Duplicate"), [this] { model_.duplicateLayer(); });
  button(
      "trash", QStringLiteral("Delete layer"), [this] { model_.deleteLayer(); }, kSystemRed);
  return bar;
}

// Describes everything that decides which rows exist and where, and refills listed_ on the way.
// The key is the generation, then the id and depth of each row, then the active layer's kind: with
// generation 0, one row at depth 1 adds its id followed by ":1 ". Names, opacity and visibility
// are left out, so changing them does not alter the key.
QString LayersPanel::structureKey() const {
  // Cleared before the early return, so without a document no pointers into an earlier one remain.
  listed_.clear();
  const std::shared_ptr<LumatelDocument> document = model_.doc();
  if (!document) return QString::number(generation_);
  listRows(document->layers(), 0, listed_);
  std::string key = std::to_string(generation_);
  key.reserve(key.size() + listed_.size() * 40 + 16);
  for (const Listed& row : listed_) {
    key += row.id.string();
    key += ':';
    key += std::to_string(row.depth);
    key += ' ';
  }
  // Selecting a layer of another kind changes the key even when the rows are the same; rebuild
  // then finds the same order and leaves the layout alone.
  if (const std::optional<LumatelLayer> active = document->activeLayer()) {
    key += rawValue(active->kind);
  }
  return QString::fromStdString(key);
}

// Matches widgets to listed_ by layer id, reusing a row where one exists, so a layer that only
// moves keeps its widget along with its cached pictures and rename popup.
void LayersPanel::rebuild() {
  std::unordered_map<Uuid, LayerRowView*> kept;
  kept.reserve(listed_.size());
  std::vector<LayerRowView*> order;
  order.reserve(listed_.size());
  for (const Listed& row : listed_) {
    LayerRowView* view = nullptr;
    if (auto found = rowsByID_.find(row.id); found != rowsByID_.end()) {
      view = found->second;
      // Taking each reused row out of the old map leaves only the rows of departed layers in it
      // for the loop below.
      rowsByID_.erase(found);
    } else {
      view = new LayerRowView(model_, row.id, rowsHost_);
      ++rowsMade_;
    }
    kept.emplace(row.id, view);
    order.push_back(view);
  }
  // Rows of layers that went; later, since one of them may be running the command that ended
  // it (a menu's or a popup's).
  for (const auto& [id, view] : rowsByID_) {
    rowsLayout_->removeWidget(view);
    // Hidden at once, because deleteLater leaves the widget alive until control returns to the
    // event loop.
    view->hide();
    view->deleteLater();
  }
  rowsByID_ = std::move(kept);
  // Compares widget pointers, so the layout is touched only when a row came, went or moved. A
  // departed row makes the two lists differ, so order_ is replaced and drops its pointer.
  if (order != order_) {
    order_ = std::move(order);
    placeRows();
  }
}

// Empties the layout of rows before filling it, so each index counts only the rows already placed.
// Going from A, B, C to C, A, B, the stretch is first left alone at 0, then C, A and B go in at 0,
// 1 and 2 and push it to 3.
void LayersPanel::placeRows() {
  for (LayerRowView* view : order_) rowsLayout_->removeWidget(view);
  for (std::size_t i = 0; i < order_.size(); ++i) {
    rowsLayout_->insertWidget(static_cast<int>(i), order_[i]);
    // A child widget made after its parent was shown stays hidden until it is shown itself.
    order_[i]->setVisible(true);
  }
}

// Deletes the rows at once, unlike rebuild, so it must not be called from inside a row's own event
// or command. Raising the generation changes the next structure key even if the document is the
// same, so the rows are made again.
void LayersPanel::forgetRows() {
  for (const auto& [id, view] : rowsByID_) delete view;
  rowsByID_.clear();
  order_.clear();
  ++generation_;
}

std::vector<LayerRowView*> LayersPanel::rows() const { return order_; }

QString LayersPanel::opacityReadout() const { return opacityText_->shownText(); }

QString LayersPanel::fillReadout() const { return fillText_->shownText(); }

void LayersPanel::syncValues() {
  const std::shared_ptr<LumatelDocument> document = model_.doc();
  const std::optional<LumatelLayer> active = document ? document->activeLayer() : std::nullopt;
  // The blend menu and sliders write to this id. It is emptied when no layer is active, which
  // turns their handlers off.
  bound_ = active ? std::optional(active->id) : std::nullopt;

  const bool hasActive = active.has_value();
  // The pixel kind is only a filler when nothing is active; the visibility tests below check
  // hasActive as well.
  const LumatelLayerKind kind = hasActive ? active->kind : LumatelLayerKind::pixel;
  blend_->setVisible(hasActive && kind != LumatelLayerKind::group);
  sliders_->setVisible(hasActive);
  // A group keeps only the opacity slider, and an adjustment layer keeps the blend menu and
  // opacity but no fill slider.
  fillGroup_->setVisible(hasActive && kind != LumatelLayerKind::adjustment &&
                         kind != LumatelLayerKind::group);
  if (hasActive) {
    const QString title = menuText(QString::fromUtf8(displayName(active->blendMode)));
    if (blend_->text() != title) blend_->setText(title);
  }
  // Layers store fractions and the sliders take percent, so 0.25 is shown as 25. Without a layer
  // both stand at 100, in a slider row that is hidden.
  const double opacity = hasActive ? active->opacity * 100 : 100;
  const double fill = hasActive ? active->fillOpacity * 100 : 100;
  showIn(opacity_, [opacity](DoubleSlider* slider) { slider->setDoubleValue(opacity); });
  showIn(fill_, [fill](DoubleSlider* slider) { slider->setDoubleValue(fill); });
  opacityText_->setShownText(percentText(opacity));
  fillText_->setShownText(percentText(fill));

  if (!document) return;
  // The structure key listed the rows of this very tree when it was asked for this sync.
  const std::optional<Uuid>& activeID = document->activeID();
  const bool editMask = model_.editMask();
  // Index i means the same layer in both lists, since rebuild adds one widget per listed row. Both
  // sizes are checked because forgetRows empties order_ but leaves listed_ as it was.
  for (std::size_t i = 0; i < listed_.size() && i < order_.size(); ++i) {
    const Listed& row = listed_[i];
    order_[i]->show(*row.layer, row.depth, document, activeID == row.id, editMask);
  }
}

}  // namespace lumatel
