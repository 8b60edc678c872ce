// A sample of the application's chrome for tests and benchmarks: a tool palette of 27 round
// buttons, a header, a well, and two side panels of slider rows, chrome buttons and a search
// field. Four panels, 27 round buttons, 12 slider rows, 10 chrome buttons, captions, a well.
#pragma once

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <array>
#include <memory>

#include "app/kit/Caption.h"
#include "app/kit/ChromeButton.h"
#include "app/kit/KitScale.h"
#include "app/kit/LogoBadge.h"
#include "app/kit/LumatelPanel.h"
#include "app/kit/LumatelWell.h"
#include "app/kit/QaSearchField.h"
#include "app/kit/QaroPill.h"
#include "app/kit/RoundToolButton.h"
#include "app/kit/SliderRow.h"
#include "app/kit/ThemeDots.h"
#include "app/kit/ZoomControl.h"

namespace lumatel::kittest {

// The values the sample's controls are bound to; they outlive every build of the sample.
struct SampleValues {
  std::array<double, 12> sliders{12, 50, 100, 3.5, 0, 75, 25, 90, 1.5, 60, 40, 8};
  QString search = QStringLiteral("layer");
};

inline QWidget* buildSampleChrome(SampleValues& values) {
  const auto pt = [](double points) { return Kit::pixels(points, Kit::scale()); };
  auto* root = new QWidget;
  root->setObjectName("sample");
  auto* row = new QHBoxLayout(root);
  row->setContentsMargins(pt(12), pt(12), pt(12), pt(12));
  row->setSpacing(pt(12));

  // The tool palette: 27 round buttons in three columns.
  auto* tools = new QWidget;
  auto* toolColumn = new QVBoxLayout(tools);
  toolColumn->setContentsMargins(0, 0, 0, 0);
  toolColumn->setSpacing(pt(8));
  toolColumn->addWidget(new Caption("Tools"));
  auto* grid = new QGridLayout;
  grid->setSpacing(pt(6));
  const char* symbols[] = {"magnifyingglass",   "plus.magnifyingglass",    "minus.magnifyingglass",
                           "xmark.circle.fill", "paintbrush.pointed.fill", "eraser.fill"};
  for (int i = 0; i < 27; ++i) {
    grid->addWidget(new RoundToolButton({.symbol = symbols[i % 6],
                                         .selected = i == 8,
                                         .help = QStringLiteral("Tool %1").arg(i + 1)}),
                    i / 3, i % 3);
  }
  toolColumn->addLayout(grid);
  toolColumn->addStretch(1);
  row->addWidget(new LumatelPanel(tools));

  // The header and the well in the middle.
  auto* middle = new QVBoxLayout;
  middle->setSpacing(pt(12));
  auto* header = new QWidget;
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->setSpacing(pt(10));
  headerRow->addWidget(new LogoBadge);
  headerRow->addWidget(new QaroPill);
  headerRow->addStretch(1);
  headerRow->addWidget(new ThemeDots);
  headerRow->addWidget(new ZoomControl);
  for (const char* title : {"Open", "Save", "Export", "Help"}) {
    headerRow->addWidget(new ChromeButton(title, std::string(title) == "Export", true));
  }
  middle->addWidget(new LumatelPanel(header));
  auto* canvas = new QWidget;
  canvas->setMinimumSize(pt(200), pt(200));
  middle->addWidget(new LumatelWell(canvas), 1);
  row->addLayout(middle, 1);

  // Two side panels of six slider rows and three buttons each; the second has a search field.
  const char* labels[] = {"Opacity", "Fill", "Size", "Hardness", "Angle", "Flow"};
  const char* formats[] = {"%.0f", "%.0f", "%.0f", "%.1f", "%.0f", "%.0f"};
  const char* suffixes[] = {"%", "%", " px", " px", "°", "%"};
  auto* side = new QVBoxLayout;
  side->setSpacing(pt(12));
  for (int panel = 0; panel < 2; ++panel) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(pt(8));
    column->addWidget(new Caption(panel == 0 ? "Adjust" : "Layers"));
    if (panel == 1) {
      column->addWidget(new QaSearchField("Search layers", Binding<QString>::to(values.search)));
    }
    for (int i = 0; i < 6; ++i) {
      double& value = values.sliders[panel * 6 + i];
      column->addWidget(new SliderRow({.label = labels[i],
                                       .value = Binding<double>::to(value),
                                       .range = {0, 100},
                                       .step = i == 3 ? std::optional<double>(0.5) : std::nullopt,
                                       .format = formats[i],
                                       .suffix = suffixes[i]}));
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(pt(8));
    buttons->addWidget(new ChromeButton("Reset"));
    buttons->addWidget(new ChromeButton("More", false, true));
    buttons->addWidget(new ChromeButton("Apply", true));
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    body->setFixedWidth(pt(260));
    side->addWidget(new LumatelPanel(body), 1);
  }
  row->addLayout(side);
  return root;
}

}  // namespace lumatel::kittest
