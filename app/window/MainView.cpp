/*
 * Nests the window's content in Qt layouts and afterwards looks after which tab panel exists and
 * where the keyboard goes. The constructor stacks the header, the working row and the status bar;
 * the working row builds the tab panel, which makes its first chosen panel on the way. Sizes here
 * are worked out from the scale read at construction, and panels made later are built under that
 * same scale. After that, control comes in from the tab switch, by way of setRightTab, and from
 * Qt's show, resize and paint events.
 */
#include "app/window/MainView.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/canvas/CanvasHost.h"
#include "app/kit/KitScale.h"
#include "app/kit/LumatelPanel.h"
#include "app/kit/LumatelWell.h"
#include "app/kit/ModelView.h"
#include "app/kit/QaWindowBackground.h"
#include "app/kit/QaroKit.h"
#include "app/kit/SegmentedControl.h"
#include "app/model/LumatelModel.h"
#include "app/panels/AdjustPanel.h"
#include "app/panels/HistoryPanel.h"
#include "app/panels/LayersPanel.h"
#include "app/panels/PropertiesPanel.h"
#include "app/window/BusyIndicator.h"
#include "app/window/CanvasStack.h"
#include "app/window/ColorStrip.h"
#include "app/window/HeaderBar.h"
#include "app/window/OptionsBar.h"
#include "app/window/StatusBar.h"
#include "app/window/ToolPalette.h"

namespace lumatel {

MainView::MainView(LumatelModel& model, bool announcesTool, QWidget* parent)
    : QWidget(parent), model_(model), announcesTool_(announcesTool), scale_(Kit::scale()) {
  setObjectName("mainView");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new HeaderBar(model_);
  column->addWidget(header_);
  // The stretch of 1 gives this row the height that the header and the status bar leave over.
  column->addWidget(buildWorkingRow(), 1);
  status_ = new StatusBar(model_);
  column->addWidget(status_);
  // Last, so it lies over everything.
  busy_ = new BusyIndicator(model_, this);
}

QWidget* MainView::buildWorkingRow() {
  const auto pt = [this](double points) { return Kit::pixels(points, scale_); };
  auto* working = new QWidget;
  auto* row = new QHBoxLayout(working);
  row->setContentsMargins(pt(10), pt(8), pt(10), pt(8));
  row->setSpacing(pt(10));

  palette_ = new ToolPalette(model_);
  row->addWidget(palette_);

  auto* centre = new QVBoxLayout;
  centre->setSpacing(pt(8));
  options_ = new OptionsBar(model_);
  centre->addWidget(options_);
  stack_ = new CanvasStack(model_);
  well_ = new LumatelWell(stack_, 16);
  centre->addWidget(well_, 1);
  row->addLayout(centre, 1);

  right_ = new QWidget;
  right_->setObjectName("rightColumn");
  right_->setFixedWidth(pt(330));
  auto* side = new QVBoxLayout(right_);
  side->setContentsMargins(0, 0, 0, 0);
  side->setSpacing(pt(8));
  colors_ = new ColorStrip(model_);
  side->addWidget(colors_);
  layers_ = new LayersPanel(model_);
  layers_->setMinimumHeight(pt(250));
  side->addWidget(layers_, 1);
  tabs_ = buildTabPanel();
  tabs_->setMinimumHeight(pt(280));
  side->addWidget(tabs_, 1);
  row->addWidget(right_);
  return working;
}

QWidget* MainView::buildTabPanel() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Kit::pixels(6, scale_));
  // The switch keeps no choice of its own: it reads rightTab_ through the getter and hands a click
  // to setRightTab, the same path that callers in code take.
  switch_ = new SegmentedControl(
      {.segments = {{.text = QStringLiteral("Properties"), .value = 0},
                    {.text = QStringLiteral("Adjust"), .value = 1},
                    {.text = QStringLiteral("History"), .value = 2}},
       .value = {[this] { return rightTab_; }, [this](const int& tab) { setRightTab(tab); }}});
  switch_->setObjectName("tabSwitch");
  column->addWidget(switch_);
  // The chosen panel takes all the room below the switch.
  chosenFrame_ = new QWidget;
  auto* frame = new QVBoxLayout(chosenFrame_);
  frame->setContentsMargins(0, 0, 0, 0);
  column->addWidget(chosenFrame_, 1);
  // Needs chosenFrame_ with its layout already set, since the new panel is added to that layout.
  makeChosenPanel();
  auto* panel = new LumatelPanel(body, 18, 8);
  panel->setObjectName("tabPanel");
  return panel;
}

void MainView::setRightTab(int tab) {
  // chosen_ is a QPointer and turns null if its panel is destroyed, so asking for the same tab
  // then makes a new panel instead of returning early.
  if (tab == rightTab_ && chosen_) return;
  rightTab_ = tab;
  makeChosenPanel();
  // The switch reads rightTab_ when it paints, so a tab set from code would not show in it without
  // this repaint.
  switch_->update();
  focusCanvas();
}

void MainView::makeChosenPanel() {
  // The panel shown before goes at once, with whatever view state it had.
  delete chosen_;
  // A tab can be chosen long after construction; the scope has the new panel built at this view's
  // scale, in step with its neighbours.
  const Kit::ScaleScope scope(scale_);
  switch (rightTab_) {
    case 0:
      chosen_ = new PropertiesPanel(model_);
      break;
    case 1:
      chosen_ = new AdjustPanel(model_);
      break;
    default:
      chosen_ = new HistoryPanel(model_);
      break;
  }
  chosenFrame_->layout()->addWidget(chosen_);
}

void MainView::focusCanvas() {
  // The host may have no canvas, and then the focus stays where it is.
  if (CanvasWidget* canvas = stack_->canvasHost()->canvas()) canvas->setFocus(Qt::OtherFocusReason);
}

void MainView::syncNow() {
  // findChildren searches the whole tree below, so model views nested inside panels are reached
  // too.
  for (ModelView* view : findChildren<ModelView*>()) view->syncNow();
}

void MainView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The background goes first and the shadows over it; Qt paints the child widgets after this, on
  // top of both.
  QaWindowBackground::paint(painter, rect(), QaroKitHost::theme(), scale_);
  paintShadows(painter, this, event->rect());
}

void MainView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Not when the window comes back from being minimised: a field being edited keeps its keys.
  if (!event->spontaneous()) focusCanvas();
  if (announcesTool_) {
    // Cleared at the first show, so later shows of the same view leave the status line alone.
    announcesTool_ = false;
    model_.setStatus(std::string(lumatel::toolTip(model_.tool())));
  }
}

void MainView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The busy indicator is a child in no layout, so nothing else moves it when the view changes
  // size.
  busy_->place();
}

}  // namespace lumatel
