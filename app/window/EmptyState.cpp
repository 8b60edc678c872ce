/*
 * Builds the whole column once in the constructor and afterwards only repaints and passes clicks
 * on. The widgets are made without a parent and get this one through the layouts, so this screen
 * owns and deletes them. The click handlers keep a reference to the model, which therefore has to
 * outlive the screen.
 */
#include "app/window/EmptyState.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/ChromeButton.h"
#include "app/kit/KitFonts.h"
#include "app/kit/LogoBadge.h"
#include "app/kit/Look.h"
#include "app/kit/LookText.h"
#include "app/kit/QaroHelp.h"
#include "app/model/LumatelModel.h"
#include "app/window/FileCommands.h"
#include "app/window/ProductTitle.h"

namespace lumatel {

EmptyState::EmptyState(LumatelModel& model, QWidget* parent)
    : QWidget(parent),
      newPicture_(new ChromeButton(QStringLiteral("New Picture\u2026"), true)),
      open_(new ChromeButton(QStringLiteral("Open\u2026"))),
      help_(new ChromeButton(QStringLiteral("Help"))) {
  setObjectName("emptyState");
  const double scale = Kit::scale();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Kit::pixels(14, scale));
  column->addWidget(new LogoBadge(92), 0, Qt::AlignHCenter);
  column->addWidget(new ProductTitle(28), 0, Qt::AlignHCenter);
  column->addWidget(new LookText(tagline(), qaFont(14, FontWeight::medium), &Look::dim), 0,
                    Qt::AlignHCenter);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(Kit::pixels(12, scale));
  for (ChromeButton* button : {newPicture_, open_, help_}) {
    buttons->addWidget(button, 0, Qt::AlignVCenter);
  }
  column->addLayout(buttons);
  // Without an alignment the row would take the column's full width instead of sitting centred at
  // its own size.
  column->setAlignment(buttons, Qt::AlignHCenter);
  column->addWidget(new LookText(dropHint(), qaFont(11.5, FontWeight::regular), &Look::dim), 0,
                    Qt::AlignHCenter);

  connect(newPicture_, &QAbstractButton::clicked, this,
          [&model] { model.setSheet(Sheet::of(Sheet::Kind::newDocument)); });
  connect(open_, &QAbstractButton::clicked, this, [&model] { FileCommands::openPanel(model); });
  connect(help_, &QAbstractButton::clicked, this, [] { QaroHelp::show(QStringLiteral("start")); });
}

// A child cannot draw outside its own rectangle, so the shadows that spread past the badge and
// buttons are drawn here, beneath them.
void EmptyState::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  paintShadows(painter, this, event->rect());
}

}  // namespace lumatel
