// What the panel tests share: the model's layer tree fixture with a Layers panel over it,
// shown offscreen at the size of the main window's column, and the presses a user makes.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <memory>
#include <string>
#include <vector>

#include "app/kit/DoubleSlider.h"
#include "app/kit/Look.h"
#include "app/kit/tests/KitTestSupport.h"
#include "app/model/tests/LayerTreeFixture.h"
#include "app/panels/LayerRowView.h"
#include "app/panels/LayersPanel.h"
#include "app/panels/RowParts.h"
#include "engine/document/LumatelRenderer.h"
#include "testsupport/RenderWidget.h"

namespace lumatel::paneltest {

// A press and release of the left button at the widget's centre (or `at`).
inline void click(QWidget& widget, std::optional<QPoint> at = std::nullopt) {
  kittest::clickAt(widget, at.value_or(widget.rect().center()));
}

// What the mouse sends for a double click: press, release, double click, release.
inline void doubleClick(QWidget& widget, QPoint at) {
  kittest::clickAt(widget, at);
  QMouseEvent twice(QEvent::MouseButtonDblClick, at, widget.mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &twice);
  QCoreApplication::sendEvent(&widget, &release);
}

// The action of the menu with exactly this text, or null.
inline QAction* item(const QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

inline std::vector<std::string> itemTexts(const QMenu& menu) {
  std::vector<std::string> texts;
  for (const QAction* action : menu.actions()) {
    texts.push_back(action->isSeparator() ? "---" : action->text().toStdString());
  }
  return texts;
}

// A drag of the slider through the values (per cent), held down from the first to the last.
inline void drag(DoubleSlider& slider, std::initializer_list<double> values) {
  slider.setSliderDown(true);
  for (double value : values) {
    slider.setValue(static_cast<int>(value / 100 * DoubleSlider::kContinuousTicks));
  }
  slider.setSliderDown(false);
}

// The layer tree of the model's tests with the panel over it.
struct PanelFixture : LayerTreeFixture {
  std::unique_ptr<LayersPanel> panel;

  explicit PanelFixture(const std::string& active = "Locked") : LayerTreeFixture(active) {
    panel = std::make_unique<LayersPanel>(model);
  }
  ~PanelFixture() {
    panel.reset();
    testing::settle();
  }

  // Shown offscreen at the column's size, its rows laid out.
  void show(QSize size = {330, 400}) {
    panel->resize(size);
    panel->show();
    testing::settle();
  }
  // The panel caught up with the model.
  void sync() {
    testing::settle();
    panel->syncNow();
    testing::settle();
  }

  LayerRowView* row(const std::string& name) const {
    const Uuid id = ids.at(name);
    for (LayerRowView* view : panel->rows()) {
      if (view->layerID() == id) return view;
    }
    return nullptr;
  }

  // The names of the listed rows with their depths, for example "Group:0".
  std::vector<std::string> listed() const {
    std::vector<std::string> out;
    for (const LayerRowView* view : panel->rows()) {
      const std::optional<LumatelLayer> layer = document->layer(view->layerID());
      out.push_back((layer ? layer->name : "?") + ":" + std::to_string(view->depth()));
    }
    return out;
  }

  std::string lastStep() const { return document->history().back().name; }
  std::size_t steps() const { return document->history().size(); }
};

}  // namespace lumatel::paneltest
