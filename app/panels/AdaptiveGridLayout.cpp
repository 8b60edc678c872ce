/*
 * Arranges items in equal columns whose number depends on the width available. Measuring and
 * placing both go through arrange(), so the height reported for a width is the height used when
 * the grid is laid out at that width. The column count comes from adaptiveColumns(), which is
 * plain arithmetic and needs no widget. The layout owns the items added to it until takeAt() hands
 * them back.
 */
#include "app/panels/AdaptiveGridLayout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace lumatel {

int adaptiveColumns(double width, double minimum, double spacing) {
  // The comparisons are negated so that NaN, which fails every comparison, also ends up as one
  // column. Infinity is caught by itself, as the loops below could not settle on a count for it.
  if (!(minimum > 0) || !(width >= minimum) || !std::isfinite(width)) return 1;
  // Spacing lies only between columns. With minimum 92 and spacing 6, three columns need 288 and
  // four need 386, so a width of 300 gives three.
  const auto fits = [&](double n) { return n * minimum + (n - 1) * spacing <= width; };
  // The estimate may land one off either way through rounding; the test decides.
  double n = std::max(1.0, std::floor((width + spacing) / (minimum + spacing)));
  while (n > 1 && !fits(n)) --n;
  while (fits(n + 1)) ++n;
  // The cap keeps the conversion to int in range for enormous widths.
  return static_cast<int>(std::min(n, 1e6));
}

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumn, int columnSpacing, int rowSpacing,
                                       bool fillCells, QWidget* parent)
    : QLayout(parent),
      minimumColumn_(minimumColumn),
      columnSpacing_(columnSpacing),
      rowSpacing_(rowSpacing),
      fillCells_(fillCells) {
  setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout() {
  // Deletes the layout items, not the widgets they hold, which belong to their parent widget.
  for (QLayoutItem* item : items_) delete item;
}

int AdaptiveGridLayout::columnsFor(int width) const {
  return adaptiveColumns(width, minimumColumn_, columnSpacing_);
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const {
  // Qt walks a layout by asking for rising indexes until it gets null, so an index past the end is
  // normal input.
  return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<std::size_t>(index)];
  // Once it is out of the list the destructor no longer deletes the item; that falls to the
  // caller.
  items_.erase(items_.begin() + index);
  return item;
}

int AdaptiveGridLayout::heightForWidth(int width) const {
  // The rectangle has no height because arrange() reads only its position and width.
  return arrange(QRect(0, 0, width, 0), false);
}

QSize AdaptiveGridLayout::minimumSize() const {
  // One column of the minimum width, however many rows that takes.
  return {minimumColumn_, heightForWidth(minimumColumn_)};
}

QSize AdaptiveGridLayout::sizeHint() const {
  // Room for exactly three columns at their minimum: with 92 and spacing 6, 288.
  const int width = 3 * minimumColumn_ + 2 * columnSpacing_;
  return {width, heightForWidth(width)};
}

void AdaptiveGridLayout::setGeometry(const QRect& rect) {
  // The base class records the rectangle, so geometry() reports it afterwards.
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool place) const {
  std::vector<QLayoutItem*> shown;
  shown.reserve(items_.size());
  for (QLayoutItem* item : items_) {
    // Items that report themselves empty, such as hidden widgets, take no cell, and the ones after
    // them move up.
    if (!item->isEmpty()) shown.push_back(item);
  }
  if (shown.empty()) return 0;
  const int columns = columnsFor(rect.width());
  const double cell =
      std::max(0.0, (rect.width() - (columns - 1) * columnSpacing_) / double(columns));
  int y = rect.y();
  for (std::size_t first = 0; first < shown.size(); first += static_cast<std::size_t>(columns)) {
    const std::size_t end = std::min(shown.size(), first + static_cast<std::size_t>(columns));
    std::vector<QRect> cells;
    int rowHeight = 0;
    for (std::size_t i = first; i < end; ++i) {
      const double left = rect.x() + double(i - first) * (cell + columnSpacing_);
      // Both edges are rounded, not the width, so rounding errors do not add up along a row. At
      // width 301 with three columns and spacing 6, a cell is 96.33 wide and the pixel widths come
      // out as 96, 97 and 96, ending exactly at 301.
      const int x = static_cast<int>(std::lround(left));
      const int right = static_cast<int>(std::lround(left + cell));
      QLayoutItem* item = shown[i];
      const int width = fillCells_ ? right - x : std::min(right - x, item->sizeHint().width());
      // An item whose height follows its width (a wrapped label) is as tall as it needs there.
      const int height =
          item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
      cells.emplace_back(x, y, width, height);
      rowHeight = std::max(rowHeight, height);
    }
    // Placing needs a second pass, since the row's height is known only after its last item has
    // been measured.
    if (place) {
      for (std::size_t i = first; i < end; ++i) {
        QRect frame = cells[i - first];
        // A shorter item sits in the middle of its row.
        if (fillCells_) {
          frame.setHeight(rowHeight);
        } else {
          frame.translate(0, (rowHeight - frame.height()) / 2);
        }
        shown[i]->setGeometry(frame);
      }
    }
    // Row spacing is added only when another row follows, so the height ends at the last row's
    // bottom edge.
    y += rowHeight + (end < shown.size() ? rowSpacing_ : 0);
  }
  return y - rect.y();
}

}  // namespace lumatel
