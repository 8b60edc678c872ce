/*
 * Builds the panel that offers adjustment layers, filters and retouching in one scrolling column.
 * The constructor does all the assembly from top to bottom, with a helper for each kind of row.
 * Tiles and filter rows are generated from the enums and the filter catalog, while the retouch
 * buttons are written out by hand. Clicks lead straight to a call on the model, which the panel
 * holds by reference and which must therefore outlive it.
 */
#include "app/panels/AdjustPanel.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>

#include "app/kit/Caption.h"
#include "app/kit/ChromeButton.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"
#include "app/kit/LookText.h"
#include "app/model/LumatelModel.h"
#include "app/panels/AdaptiveGridLayout.h"
#include "app/panels/FlowButtons.h"
#include "app/panels/PanelScrollArea.h"
#include "app/panels/TileButton.h"
#include "engine/core/FilterCatalog.h"

namespace lumatel {

AdjustPanel::AdjustPanel(LumatelModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName("adjustPanel");
  // The scale is read while building, so the margins and spacings derived from it stay as they are
  // for the panel's lifetime.
  const double scale = Kit::scale();
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  const int side = Kit::pixels(2, scale);
  column->setContentsMargins(side, 0, side, 0);
  column->setSpacing(Kit::pixels(10, scale));
  // A caption wider than the column wraps rather than widening the column.
  const auto caption = [](const char* text) { return new Caption(QString::fromUtf8(text)); };
  column->addWidget(caption("Adjustment layers (non-destructive)"));
  column->addWidget(buildTiles());
  column->addWidget(caption("Filters (on the current pixel layer, live preview)"));
  // The index is cast back to a FilterCategory, which relies on the enumerators running from 0
  // without gaps.
  for (std::size_t i = 0; i < caseCount<FilterCategory>(); ++i) {
    column->addWidget(buildFilterRow(static_cast<int>(i)));
  }
  column->addWidget(caption("Retouch"));

  // Every retouch button is made here, so each one wraps its label, is connected, and is recorded
  // in retouch_ in the order of creation.
  const auto button = [this](const QString& title, std::function<void()> call) {
    auto* made = new ChromeButton(title, false, true);
    made->setWrapping(true);
    // Passing the panel as context ends the connection when the panel is destroyed, so the
    // captured pointer is not used after that.
    connect(made, &QAbstractButton::clicked, this, std::move(call));
    retouch_.push_back(made);
    return made;
  };
  ChromeButton* smartFill = button(QStringLiteral("Smart Fill"), [this] { model_.smartFill(); });
  smartFill->setToolTip(
      QStringLiteral("Fills the selection from its surroundings (removes objects)"));
  ChromeButton* skin =
      button(QStringLiteral("Smooth Skin\u2026"), [this] { model_.startSmoothSkin(); });
  ChromeButton* redEye = button(QStringLiteral("Auto Red Eye"), [this] { model_.autoRedEye(); });
  column->addWidget(buildRetouchRow({smartFill, skin, redEye}));
  ChromeButton* subject =
      button(QStringLiteral("Select Subject"), [this] { model_.selectSubject(); });
  ChromeButton* sky = button(QStringLiteral("Select Sky"), [this] { model_.selectSky(); });
  column->addWidget(buildRetouchRow({subject, sky}));
  // Takes up the spare height, so the rows stay together at the top when the panel is taller than
  // its content.
  column->addStretch(1);

  scroll_ = panelScrollArea(QStringLiteral("adjustScroll"), content);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll_);
}

QWidget* AdjustPanel::buildTiles() {
  const double scale = Kit::scale();
  auto* grid = new QWidget;
  // Giving the grid widget as parent installs the layout on it. Tiles fill their cells, so a row
  // of them is even in width and height.
  tileGrid_ = new AdaptiveGridLayout(Kit::pixels(92, scale), Kit::pixels(6, scale),
                                     Kit::pixels(6, scale), true, grid);
  for (std::size_t i = 0; i < caseCount<AdjustmentType>(); ++i) {
    const auto type = static_cast<AdjustmentType>(i);
    auto* tile = new TileButton(std::string(symbol(type)), QString::fromUtf8(displayName(type)));
    // The name is the type's raw value rather than its displayed title, so a tile can be found
    // whatever its label says.
    tile->setObjectName(QString::fromUtf8(rawValue(type)));
    // The type is captured by value; a reference to the loop's variable would be dangling by the
    // time of a click.
    connect(tile, &QAbstractButton::clicked, this, [this, type] { model_.addAdjustment(type); });
    tileGrid_->addWidget(tile);
    tiles_.push_back(tile);
  }
  return grid;
}

QWidget* AdjustPanel::buildFilterRow(int index) {
  const double scale = Kit::scale();
  const auto category = static_cast<FilterCategory>(index);
  std::vector<FlowButtons::Item> items;
  for (const FilterDef& filter : FilterCatalog::all()) {
    // Buttons keep the order of the catalog. A category without filters still gets its row, with
    // only the label in it.
    if (filter.category == category) items.emplace_back(filter.id, filter.name);
  }
  auto* flow =
      new FlowButtons(std::move(items), [this](const std::string& id) { startFilterNamed(id); });
  flow->setObjectName(QString::fromUtf8(rawValue(category)));
  filterRows_.push_back(flow);

  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(Kit::pixels(6, scale));
  auto* label = new LookText(QString::fromUtf8(rawValue(category)), qaFont(10.5, FontWeight::heavy),
                             &Look::dim);
  // One width for all labels makes the buttons of every category start at the same place.
  label->setFixedWidth(Kit::pixels(52, scale));
  // Keeps the label beside the first line of buttons when they wrap onto several, while the flow
  // takes all the remaining width.
  line->addWidget(label, 0, Qt::AlignTop);
  line->addWidget(flow, 1);
  return row;
}

void AdjustPanel::startFilterNamed(const std::string& id) {
  // An id that the catalog does not know is ignored, and the model is not called.
  if (const FilterDef* filter = FilterCatalog::named(id)) model_.startFilter(*filter);
}

QWidget* AdjustPanel::buildRetouchRow(const std::vector<ChromeButton*>& buttons) {
  auto* row = new QWidget;
  // In a narrow column the buttons give up room and wrap their labels; the row never widens
  // the column.
  row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(Kit::pixels(6, Kit::scale()));
  // Centred buttons keep their own height, so one with a single line is not stretched to match a
  // neighbour whose label has wrapped.
  for (ChromeButton* button : buttons) line->addWidget(button, 0, Qt::AlignVCenter);
  // Spare width goes to the right of the buttons, which keeps them at the left edge.
  line->addStretch(1);
  return row;
}

}  // namespace lumatel
