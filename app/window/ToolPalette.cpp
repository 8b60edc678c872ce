/*
 * Builds the tool buttons from toolGroups() and keeps the lit one in step with the model. The
 * constructor lays the sections out in a scrolling column and records the button and place of each
 * tool in two maps that later lookups read. A click only sets the model's tool; the light follows
 * when currentToolChanged leads to syncValues(), so a tool changed from elsewhere lights its
 * button the same way.
 */
#include "app/window/ToolPalette.h"

#include <QGridLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/kit/KitPainters.h"
#include "app/kit/KitScale.h"
#include "app/kit/KitShadow.h"
#include "app/kit/Look.h"
#include "app/kit/LumatelPanel.h"
#include "app/kit/RoundToolButton.h"
#include "app/model/LumatelModel.h"

namespace lumatel {
namespace {

// The scrolling column: it paints its buttons' shadows itself, so they scroll with them and
// the scroll area clips them like the buttons.
class Column : public QWidget, public KitSurface {
 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    paintShadows(painter, this, event->rect());
  }
};

// The rule between two sections: a thin capsule with room above and below.
class SectionRule : public QWidget {
 public:
  explicit SectionRule(double scale) : scale_(scale) {
    setObjectName("sectionRule");
    // 7.5 points high: the 1.5 point capsule plus 3 points above and 3 below.
    setFixedSize(Kit::pixels(60, scale), Kit::pixels(1.5 + 2 * 3, scale));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal thickness = 1.5 * scale_;
    // Centred from the widget's actual height, so the room stays equal above and below whatever
    // Kit::pixels() made of it.
    const QRectF line(0, (height() - thickness) / 2, width(), thickness);
    fillShape(painter, KitShape::capsule(line), (Look::current().metalMid * 0.35).color());
  }

 private:
  double scale_;
};

}  // namespace

QString ToolPalette::helpText(Tool tool) {
  const std::string_view key = toolKey(tool);
  // A space would be invisible between the parentheses, so it is spelled out; a key such as "b"
  // shows as "B".
  const QString shown =
      key == " " ? QStringLiteral("Space")
                 : QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())).toUpper();
  const auto text = [](std::string_view part) {
    return QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()));
  };
  return text(toolName(tool)) + QStringLiteral(" (") + shown + QStringLiteral(") \u2014 ") +
         text(lumatel::toolTip(tool));
}

ToolPalette::ToolPalette(LumatelModel& model, QWidget* parent)
    : ModelView(parent), model_(model), scroll_(new QScrollArea) {
  setObjectName("toolPalette");
  const double scale = buildScale();
  const auto pt = [scale](double points) { return Kit::pixels(points, scale); };
  setFixedWidth(pt(90));

  auto* column = new Column;
  auto* items = new QVBoxLayout(column);
  items->setContentsMargins(0, pt(2), 0, pt(2));
  items->setSpacing(pt(5));
  const std::vector<std::vector<Tool>>& sections = toolGroups();
  for (int section = 0; section < static_cast<int>(sections.size()); ++section) {
    if (section > 0) {
      auto* rule = new SectionRule(scale);
      separators_.push_back(rule);
      items->addWidget(rule, 0, Qt::AlignHCenter);
    }
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(pt(6));
    grid->setVerticalSpacing(pt(6));
    // Keeps both columns at full width in a section with a single tool, so its button stands in
    // the left column rather than in the middle.
    for (int cell = 0; cell < 2; ++cell) grid->setColumnMinimumWidth(cell, pt(34));
    const std::vector<Tool>& tools = sections[section];
    for (int i = 0; i < static_cast<int>(tools.size()); ++i) {
      const Tool tool = tools[i];
      auto* button = new RoundToolButton({.symbol = std::string(toolSymbol(tool)),
                                          .size = 33,
                                          .help = helpText(tool),
                                          .action = [this, tool] { model_.setTool(tool); }});
      const std::string_view id = rawValue(tool);
      button->setObjectName(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())));
      // Fills row by row: the fifth tool, i = 4, lands in row 2, column 0.
      grid->addWidget(button, i / 2, i % 2, Qt::AlignCenter);
      buttons_[tool] = button;
      places_[tool] = {section, i / 2, i % 2};
    }
    auto* holder = new QWidget;
    holder->setLayout(grid);
    // Adds up the same pt() values the grid uses, two columns and one gap, so the sections line up
    // under one another.
    holder->setFixedWidth(pt(34) * 2 + pt(6));
    items->addWidget(holder, 0, Qt::AlignHCenter);
  }
  // Takes the spare height when the window is tall, so the sections stay together at the top.
  items->addStretch(1);

  scroll_->setObjectName("toolScroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Hides the bar without stopping the mouse wheel from scrolling the column.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setWidget(column);
  column->setAutoFillBackground(false);  // setWidget turns it on: the panel shows through

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new LumatelPanel(scroll_, 22, 7));
  watch(&model_, &LumatelModel::currentToolChanged);
  // Comes last because syncValues() walks buttons_, which must be filled by then.
  syncNow();
}

// A tool that has no button gets the default Place, -1 in all three fields.
ToolPalette::Place ToolPalette::placeOf(Tool tool) const {
  const auto found = places_.find(tool);
  return found == places_.end() ? Place{} : found->second;
}

RoundToolButton* ToolPalette::button(Tool tool) const {
  const auto found = buttons_.find(tool);
  return found == buttons_.end() ? nullptr : found->second;
}

void ToolPalette::syncValues() {
  const Tool current = model_.tool();
  for (const auto& [tool, button] : buttons_) button->setSelected(tool == current);
}

}  // namespace lumatel
