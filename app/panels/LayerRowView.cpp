/*
 * Shows one layer as a row of small controls and turns clicks on them into operations on the
 * layer's id. show brings new state in: it compares the layer with shown_, adjusts the controls
 * and lets refreshPictures decide by key whether the thumbnails are out of date. The painters draw
 * from shown_, the selection and the mask mode, and reach the layer itself only through the weakly
 * held document and the id, looking it up anew for each paint. The context menu works from the
 * model and the id, so it does not depend on the row staying alive.
 */
#include "app/panels/LayerRowView.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "app/kit/KitPainters.h"
#include "app/kit/KitScale.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/Look.h"
#include "app/model/LumatelModel.h"
#include "app/panels/Checker.h"
#include "app/panels/LayerKindText.h"
#include "app/panels/RowParts.h"

namespace lumatel {
namespace {

const QColor kSystemOrange(255, 149, 0);

constexpr double kLayerThumbPoints = 30;
constexpr double kMaskThumbPoints = 26;

// A border of `width` points inside the rounded square: white when it marks where the brushes
// paint, else the metal line.
void strokeThumbBorder(QPainter& painter, const KitShape& shape, bool marked, double scale) {
  if (marked) {
    strokeInside(painter, shape, QColor(Qt::white), 2 * scale);
  } else {
    strokeInside(painter, shape, (Look::current().metalMid * 0.6).color(), 0.8 * scale);
  }
}

// "Select Layer Shape" on the active layer through the command funnel; nothing without one.
void selectActiveLayerShape(LumatelModel& model) {
  // Works on the active layer, so a caller with a certain layer in mind selects it first, as the
  // context menu does.
  const std::optional<Uuid> active = model.activeID();
  if (!active) return;
  model.act("Select Layer Shape", [id = *active](LumatelDocument& document) {
    document.selectLayerShape(id);
    return true;
  });
}

}  // namespace

LayerRowView::LayerRowView(LumatelModel& model, const Uuid& id, QWidget* parent)
    : QWidget(parent), model_(model), id_(id) {
  build();
}

std::string LayerRowView::kindText(const LumatelLayer& layer) { return lumatel::kindText(layer); }

void LayerRowView::build() {
  const double scale = Kit::scale();
  const auto pt = [scale](double points) { return Kit::pixels(points, scale); };
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(pt(6), pt(3), pt(6), pt(3));
  row->setSpacing(pt(5));

  // Returns a function that reads the current look when it is called, not a colour fixed at build
  // time, so a glyph can follow a change of look.
  const auto look = [](LookColor Look::*color, double opacity = 1) {
    return [color, opacity] { return (Look::current().*color * opacity).color(); };
  };

  eye_ = new RowGlyph(
      "eye.fill", 10, 16,
      [this] {
        return shown_.visible ? Look::current().text.color() : (Look::current().dim * 0.6).color();
      },
      true);
  eye_->setToolTip(QStringLiteral("Show / hide"));
  connect(eye_, &QAbstractButton::clicked, this, [this] { model_.toggleVisible(id_); });

  indent_ = new QWidget;
  // Clicks on the indentation fall through to the row and select the layer.
  indent_->setAttribute(Qt::WA_TransparentForMouseEvents);
  indent_->setFixedWidth(0);
  indent_->hide();

  clip_ = new RowGlyph("arrow.turn.left.down", 9, 9, look(&Look::accent), false);
  clip_->setToolTip(QStringLiteral("Clipped to the layer below"));
  clip_->hide();

  chevron_ = new RowGlyph(
      "chevron.down", 9, 10, [this] { return foreground(); }, true);
  chevron_->hide();
  connect(chevron_, &QAbstractButton::clicked, this, [this] { toggleExpanded(); });

  layerThumb_ = new RowThumb(kLayerThumbPoints, [this](QPainter& painter, const QRectF& area) {
    paintLayerThumb(painter, area);
  });
  // Selects the layer and always leaves mask painting; the mask thumbnail does the same but enters
  // it.
  connect(layerThumb_, &QAbstractButton::clicked, this, [this] {
    model_.select(id_);
    model_.setEditMask(false);
  });

  maskThumb_ = new RowThumb(kMaskThumbPoints, [this](QPainter& painter, const QRectF& area) {
    paintMaskThumb(painter, area);
  });
  maskThumb_->setToolTip(
      QStringLiteral("Layer mask \u2014 click to paint on it (black hides, white shows)"));
  maskThumb_->hide();
  connect(maskThumb_, &QAbstractButton::clicked, this, [this] {
    model_.select(id_);
    model_.setEditMask(true);
  });

  texts_ = new RowTexts;
  effects_ = new RowGlyph("fx", 9, 12, look(&Look::accent), false);
  effects_->hide();

  lock_ = new RowGlyph(
      "lock.open", 9, 10,
      [this] { return shown_.locked ? kSystemOrange : (Look::current().dim * 0.5).color(); }, true);
  lock_->setToolTip(QStringLiteral("Lock"));
  connect(lock_, &QAbstractButton::clicked, this, [this] { model_.toggleLock(id_); });

  // The casts give the braced list a single element type, without which it could not be deduced.
  for (QWidget* item : {static_cast<QWidget*>(eye_), indent_, static_cast<QWidget*>(clip_),
                        static_cast<QWidget*>(chevron_), static_cast<QWidget*>(layerThumb_),
                        static_cast<QWidget*>(maskThumb_)}) {
    row->addWidget(item);
  }
  // The only item with a stretch: the texts take the spare width and push the effects and lock
  // glyphs to the right edge.
  row->addWidget(texts_, 1);
  row->addSpacing(pt(2));
  row->addWidget(effects_);
  row->addWidget(lock_);
  // The row's height is that of its thumbnail and padding, whatever its texts hold.
  setFixedHeight(pt(kLayerThumbPoints) + 2 * pt(3));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The layer reference is used during this call only. What the controls and painters need later is
// copied into shown_, and the document is kept so that a paint can look the layer up again by id.
void LayerRowView::show(const LumatelLayer& layer, int depth,
                        const std::shared_ptr<LumatelDocument>& document, bool selected,
                        bool editMask) {
  document_ = document;
  const Shown next{layer.name,
                   layer.kind,
                   layer.adjustment ? std::optional(layer.adjustment->type) : std::nullopt,
                   layer.isVisible,
                   layer.isLocked,
                   layer.isClipping,
                   layer.isExpanded,
                   layer.hasMask(),
                   layer.maskEnabled};
  const double scale = Kit::scaleOf(this);

  if (depth != depth_) {
    depth_ = depth;
    // A layer two groups deep is moved in by 24 points.
    indent_->setFixedWidth(Kit::pixels(12.0 * depth, scale));
    // Hidden at the top level, since a visible widget of zero width would still cost the layout's
    // spacing.
    indent_->setVisible(depth > 0);
  }
  if (next.visible != shown_.visible || eye_->symbol().empty()) {
    eye_->setSymbol(next.visible ? "eye.fill" : "eye.slash");
    // This only schedules a paint, which runs after shown_ has been replaced below, so the colour
    // function sees the new visibility.
    eye_->update();
  }
  clip_->setVisible(next.clipping);
  chevron_->setVisible(next.kind == LumatelLayerKind::group);
  chevron_->setSymbol(next.expanded ? "chevron.down" : "chevron.right");
  maskThumb_->setVisible(next.hasMask);
  effects_->setVisible(layer.effects.any());
  lock_->setSymbol(next.locked ? "lock.fill" : "lock.open");
  if (next.locked != shown_.locked) lock_->update();

  // Both comparisons have to come before the members are overwritten below; afterwards old and new
  // would always agree.
  const bool restyled = selected != selected_ || editMask != editMask_;
  const bool thumbsChanged = next.kind != shown_.kind || next.adjustment != shown_.adjustment ||
                             next.maskEnabled != shown_.maskEnabled;
  selected_ = selected;
  editMask_ = editMask;
  shown_ = next;
  texts_->show(QString::fromStdString(layer.name), QString::fromStdString(kindText(layer)),
               selected);
  // The row's background and the chevron's colour depend on the selection.
  if (restyled) {
    update();
    chevron_->update();
  }
  // The white border moves between the two thumbnails with the mask mode and disappears with the
  // selection, so a restyled row repaints both.
  if (restyled || thumbsChanged) {
    layerThumb_->update();
    maskThumb_->update();
  }
  // An edit to the layer's content can leave all of shown_ as it was; the thumbnail key is what
  // brings it to light.
  if (document) refreshPictures(layer, *document);
}

void LayerRowView::refreshPictures(const LumatelLayer& layer, const LumatelDocument& document) {
  // Rows out of view neither key nor make pictures; they are keyed when they are painted.
  if (visibleRegion().isEmpty()) return;
  if (layer.isAdjustment() || layer.isGroup()) return;
  const std::uint64_t key = thumbnailKey(layer, document);
  if (key == shownKey_) return;
  // Stored at once, so further syncs before the paint do not ask for it again. The pictures
  // themselves are made in the paint functions.
  shownKey_ = key;
  layerThumb_->update();
  if (layer.hasMask()) maskThumb_->update();
}

// Null when the layer has left the document since the last show. The pointer belongs to the
// document, so callers hold on to the locked document while they use it.
const LumatelLayer* LayerRowView::liveLayer(const LumatelDocument& document) const {
  const std::optional<IndexPath> path = document.path(id_);
  return path ? &document.layer(*path) : nullptr;
}

QColor LayerRowView::foreground() const {
  return selected_ ? QColor(Qt::white) : Look::current().text.color();
}

// Paints from the bottom up: the checker, then a symbol on a panel or the layer's picture, then
// the border. If the document or the layer is gone, the bare checker remains.
void LayerRowView::paintLayerThumb(QPainter& painter, const QRectF& area) {
  const double scale = Kit::scaleOf(this);
  const Look look = Look::current();
  const KitShape outer = KitShape::roundedRect(area, 5 * scale);
  painter.save();
  clipToShape(painter, outer);
  // The inner pair limits the tighter clip to the checker; what follows is drawn under the outer
  // clip again.
  painter.save();
  clipToShape(painter, KitShape::roundedRect(area, 4 * scale));
  paintChecker(painter, area, scale);
  painter.restore();

  const auto symbolOnPanel = [&](const std::string& symbol, double points) {
    painter.fillRect(area, look.panel.color());
    const double side = points * scale;
    drawSymbol(painter, symbol,
               QRectF(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
               look.accent.color());
  };
  if (shown_.kind == LumatelLayerKind::adjustment) {
    symbolOnPanel(
        shown_.adjustment ? std::string(symbol(*shown_.adjustment)) : "slider.horizontal.3", 13);
  } else if (shown_.kind == LumatelLayerKind::group) {
    symbolOnPanel("folder.fill", 14);
  } else if (const std::shared_ptr<LumatelDocument> document = document_.lock()) {
    if (const LumatelLayer* layer = liveLayer(*document)) {
      const std::uint64_t key = thumbnailKey(*layer, *document);
      // A row that was out of view skipped refreshPictures, so the key is recorded here too;
      // otherwise the next show would take the picture just drawn for an old one and repaint it.
      shownKey_ = key;
      const QImage& image = pictures_.layerImage(*layer, *document, key);
      if (!image.isNull()) {
        // Fits the whole picture inside the square: one twice as wide as high fills 30 x 30 points
        // as 30 x 15, centred, with the checker showing above and below.
        QSizeF fitted = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2),
                            fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
      }
    }
  }
  painter.restore();
  // Drawn after the clip is lifted, so the clip does not cut into the line.
  strokeThumbBorder(painter, outer, selected_ && !editMask_, scale);
}

void LayerRowView::paintMaskThumb(QPainter& painter, const QRectF& area) {
  const double scale = Kit::scaleOf(this);
  const KitShape shape = KitShape::roundedRect(area, 4 * scale);
  // Set before the save, so it outlasts the restore and a disabled mask's border is faint as well.
  painter.setOpacity(shown_.maskEnabled ? 1.0 : 0.4);
  painter.save();
  clipToShape(painter, shape);
  QImage image;
  if (const std::shared_ptr<LumatelDocument> document = document_.lock()) {
    if (const LumatelLayer* layer = liveLayer(*document)) {
      image = pictures_.maskImage(*layer, *document, thumbnailKey(*layer, *document));
    }
  }
  // White stands for a mask that hides nothing; it is drawn when there is no mask picture to show.
  if (image.isNull()) {
    painter.fillRect(area, Qt::white);
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fills the whole square, without the fitting to proportions that the layer's picture gets.
    painter.drawImage(area, image);
  }
  painter.restore();
  strokeThumbBorder(painter, shape, selected_ && editMask_, scale);
}

void LayerRowView::paintEvent(QPaintEvent*) {
  // An unselected row paints nothing itself and lets its parent's background show.
  if (!selected_) return;
  QPainter painter(this);
  const QRectF area(rect());
  fillShape(painter, KitShape::roundedRect(area, 9 * Kit::scaleOf(this)),
            Look::current().accentGlow().over(area));
}

void LayerRowView::select() {
  model_.select(id_);
  // Without a mask there is nothing to paint on, so the mode is turned off. With one, the row
  // leaves the mode alone and the thumbnails are there to choose it.
  if (!shown_.hasMask) model_.setEditMask(false);
}

void LayerRowView::toggleExpanded() {
  if (const std::shared_ptr<LumatelDocument> document = document_.lock()) {
    document->update(id_, false, [](LumatelLayer& layer) { layer.isExpanded = !layer.isExpanded; });
  }
  // The flag was changed on the document directly, so the tick is what makes the panels take
  // notice.
  model_.incrementTick();
}

void LayerRowView::mousePressEvent(QMouseEvent* event) {
  // The base class ignores the event, so other buttons pass on to the parent; a right press does
  // not select the layer.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  event->accept();
  select();
}

// The first press of the double click has already selected the layer.
void LayerRowView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  event->accept();
  openRename();
}

void LayerRowView::openRename() {
  // Made on first use and kept for later ones; as a child of the row it is destroyed with it.
  if (rename_ == nullptr) {
    rename_ = new RenamePopup([this](const std::string& name) { model_.rename(id_, name); }, this);
  }
  rename_->open(QString::fromStdString(shown_.name), *this);
}

// The entries and the clipping label are chosen from shown_ when the menu is made. The caller owns
// the menu, and the menu owns its actions.
std::unique_ptr<QMenu> LayerRowView::makeContextMenu() {
  auto menu = std::make_unique<QMenu>();
  const Uuid id = id_;
  LumatelModel& model = model_;
  // The actions hold the model and the id, never the row: an action may end the row's life.
  const auto add = [&](const QString& label, std::function<void()> run) {
    // The model is the context object, so the connection does not depend on the row.
    QObject::connect(menu->addAction(label), &QAction::triggered, &model, std::move(run));
  };
  // For operations that take no layer: selecting the id first makes this row's layer the one they
  // work on.
  const auto selectThen = [&model, id](void (LumatelModel::*operation)()) {
    return [&model, id, operation] {
      model.select(id);
      (model.*operation)();
    };
  };
  // Renaming needs the row for its popup, so it holds a guarded pointer that turns null when the
  // row is deleted.
  QPointer<LayerRowView> self(this);
  add(QStringLiteral("Rename\u2026"), [self] {
    if (self) self->openRename();
  });
  add(QStringLiteral("Duplicate"), selectThen(&LumatelModel::duplicateLayer));
  add(shown_.clipping ? QStringLiteral("Release Clipping Mask")
                      : QStringLiteral("Clip to Layer Below"),
      [&model, id] { model.toggleClip(id); });
  add(QStringLiteral("Select Layer Shape"), [&model, id] {
    model.select(id);
    selectActiveLayerShape(model);
  });
  // Leaves fill, text, shape and group layers to be rasterized.
  if (shown_.kind != LumatelLayerKind::pixel && shown_.kind != LumatelLayerKind::adjustment) {
    add(QStringLiteral("Rasterize"), selectThen(&LumatelModel::rasterize));
  }
  if (shown_.kind == LumatelLayerKind::group) {
    add(QStringLiteral("Ungroup"), selectThen(&LumatelModel::ungroup));
  }
  menu->addSeparator();
  add(QStringLiteral("Delete"), [&model, id] { model.deleteLayer(id); });
  return menu;
}

void LayerRowView::contextMenuEvent(QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu = makeContextMenu();
  // Blocks until the menu closes. The chosen action may have removed the row by then, so nothing
  // of the row is used afterwards.
  menu->exec(event->globalPos());
}

}  // namespace lumatel
