/*
 * Builds the controls for one text layer and ties each to a field of its text settings. Controls
 * write through bindings made by b(), and the functions registered with bindValue() carry stored
 * values back to the controls. Most controls are made once in the constructor; the two position
 * sliders are made in rebuild(), because their ranges depend on the picture's size, which
 * structureKey() turns into a comparable string.
 */
#include "app/panels/TextEditorPanel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/kit/ColorWell.h"
#include "app/kit/FontMenu.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"
#include "app/kit/Look.h"
#include "app/kit/SegmentedControl.h"

namespace lumatel {
namespace {

// Shown as the family when the layer has no text settings to read one from.
const char* const kFallbackFamily = "Helvetica Neue";

}  // namespace

TextEditorPanel::TextEditorPanel(LumatelModel& model, const Uuid& id, QWidget* parent)
    : EditorView(model, id, QStringLiteral("Text"), parent) {
  const double scale = buildScale();
  // Returns a maker of bindings for a numeric field, not a binding. The inner lambda copies
  // `field` and `fallback`, because the sliders keep it after this constructor has returned and
  // its locals are gone.
  const auto number = [this](double TextSpec::*field, double fallback) {
    return [this, field, fallback] { return b(field, fallback); };
  };

  text_ = new QPlainTextEdit;
  text_->setObjectName("text");
  text_->setFont(qaFont(13, FontWeight::regular));
  text_->setFixedHeight(Kit::pixels(70, scale));
  text_->setFrameShape(QFrame::NoFrame);
  // The palette is copied from the box and two roles are replaced, so its other colours, such as
  // the selection's, stay as they were.
  QPalette boxColors = text_->palette();
  boxColors.setColor(QPalette::Base, Look::current().well.color());
  boxColors.setColor(QPalette::Text, Look::current().text.color());
  text_->setPalette(boxColors);
  // Each edit the user makes is one write; the syncs' own changes are made with the signals
  // blocked.
  connect(text_, &QPlainTextEdit::textChanged, this,
          [this] { b(&TextSpec::text, std::string()).set(text_->toPlainText().toStdString()); });
  // The text is replaced only when it differs, and never while the box has the focus: the
  // caret would jump at every key.
  bindValue(text_, [this] {
    showIn(text_, [this](QPlainTextEdit* box) {
      const QString stored = QString::fromStdString(b(&TextSpec::text, std::string()).get());
      // setPlainText() resets the caret and clears the box's undo history even for equal text,
      // hence the comparison first.
      if (box->toPlainText() != stored) box->setPlainText(stored);
    });
  });
  column_->addWidget(text_);

  QHBoxLayout* face = row();
  // The font menu the text tool's options use, bound to the layer's family.
  auto* fonts = new FontMenu({[this] {
                                return QString::fromStdString(
                                    b(&TextSpec::fontFamily, std::string(kFallbackFamily)).get());
                              },
                              [this](const QString& name) {
                                // The fallback matters just for reading, so an empty string is
                                // enough for a write.
                                b(&TextSpec::fontFamily, std::string()).set(name.toStdString());
                              }});
  fonts->setObjectName("fontFamily");
  // family_ is declared as a plain QPushButton. The typed pointer is kept for the binding below,
  // which needs FontMenu's syncFromBinding().
  family_ = fonts;
  bindValue(fonts,
            [this, fonts] { showIn(fonts, [](FontMenu* menu) { menu->syncFromBinding(); }); });
  face->addWidget(family_);
  auto* colorLabel = new QLabel(QStringLiteral("Color"));
  colorLabel->setFont(qaFont(11, FontWeight::medium));
  face->addWidget(colorLabel);
  face->addWidget(well("color", QStringLiteral("Text color"),
                       [this] { return b(&TextSpec::color, RGBA::white); }));
  face->addStretch(1);

  QHBoxLayout* style = row();
  style->addWidget(
      checkBox("bold", QStringLiteral("Bold"), [this] { return b(&TextSpec::bold, false); }));
  style->addWidget(
      checkBox("italic", QStringLiteral("Italic"), [this] { return b(&TextSpec::italic, false); }));
  // The control works with int values, so each segment carries its enumerator cast to int and
  // caseBinding() adapts the layer's TextAlign to match. A new alignment needs a segment here, or
  // no segment will stand for it.
  align_ = new SegmentedControl(
      {.segments =
           {{QStringLiteral("Left"), "text.alignleft", {}, static_cast<int>(TextAlign::left)},
            {QStringLiteral("Center"), "text.aligncenter", {}, static_cast<int>(TextAlign::center)},
            {QStringLiteral("Right"), "text.alignright", {}, static_cast<int>(TextAlign::right)}},
       .value = fresh<int>([this] { return caseBinding(b(&TextSpec::align, TextAlign::left)); }),
       .width = 110});
  align_->setObjectName("align");
  // A sync asks for a repaint and copies no value into the control, which was given a binding to
  // read instead.
  bindValue(align_, [this] { align_->update(); });
  style->addWidget(align_);
  style->addStretch(1);

  // The slider's description is filled by position: name, label, binding maker, range, one entry
  // left at its default, number format and unit. The empty braces hold a place, so that the format
  // does not land in the wrong entry.
  column_->addWidget(slider({"size",
                             QStringLiteral("Size"),
                             number(&TextSpec::size, 72),
                             {6, 800},
                             {},
                             "%.0f",
                             QStringLiteral(" pt")}));
  column_->addWidget(slider({"tracking",
                             QStringLiteral("Letter spacing"),
                             number(&TextSpec::tracking, 0),
                             {-20, 80},
                             {},
                             "%.1f"}));
  // Two decimals, because the whole range runs from 0.6 to 3 and a coarser format would hide small
  // changes.
  column_->addWidget(slider({"lineSpacing",
                             QStringLiteral("Line spacing"),
                             number(&TextSpec::lineSpacing, 1),
                             {0.6, 3},
                             {},
                             "%.2f"}));
  // A width of 0 means that lines are not wrapped, so the range has to start at exactly 0.
  column_->addWidget(slider({"boxWidth",
                             QStringLiteral("Box width (0 = no wrap)"),
                             number(&TextSpec::boxWidth, 0),
                             {0, 4000}}));
  column_->addWidget(slider({"rotation",
                             QStringLiteral("Rotation"),
                             number(&TextSpec::rotation, 0),
                             {-180, 180},
                             {},
                             "%.0f",
                             QStringLiteral("\u00B0")}));
  // Just the empty row is made here. rebuild() reaches it through position_->layout(), so the
  // widget and its layout must exist before the first rebuild.
  position_ = new QWidget;
  auto* line = new QHBoxLayout(position_);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(Kit::pixels(8, scale));
  column_->addWidget(position_);
  syncNow();
}

QSize TextEditorPanel::positionBounds() const {
  const std::shared_ptr<LumatelDocument> document = model_.doc();
  if (!document) return {1000, 1000};
  // Each side is raised to 100 on its own: a 4000 × 60 picture gives 4000 × 100. A tiny picture
  // thus still leaves the sliders some travel to the right and downward.
  return {std::max(document->width(), 100), std::max(document->height(), 100)};
}

// The key uses the bounded size, not the raw one. Pictures of 40 × 40 and 80 × 80 both give
// "100x100", and their slider ranges are the same too. Anything else that rebuild() comes to
// depend on must be added to this key.
QString TextEditorPanel::structureKey() const {
  const QSize bounds = positionBounds();
  return QString::number(bounds.width()) + QLatin1Char('x') + QString::number(bounds.height());
}

// The position sliders' ranges follow the picture's size, so they are made again when it
// changes; nothing else is.
void TextEditorPanel::rebuild() {
  // The cast holds because the constructor gave position_ a QHBoxLayout.
  auto* line = static_cast<QHBoxLayout*>(position_->layout());
  // Index 0 is taken each time, as the remaining items move up. takeAt() hands the item over to
  // the caller, so it is deleted below, separately from its widget.
  while (QLayoutItem* item = line->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      // Out of the tree at once, deleted once any signal it is sending has returned.
      old->setParent(nullptr);
      old->deleteLater();
    }
    delete item;
  }
  const QSize bounds = positionBounds();
  // The lower end of -2000 lets the text start well outside the picture on the left. The equal
  // stretch of 1 here and on the Y slider shares the row evenly.
  line->addWidget(slider({"x",
                          QStringLiteral("X"),
                          [this] { return b(&TextSpec::x, 0.0); },
                          {-2000, static_cast<double>(bounds.width())}}),
                  1);
  line->addWidget(slider({"y",
                          QStringLiteral("Y"),
                          [this] { return b(&TextSpec::y, 0.0); },
                          {-2000, static_cast<double>(bounds.height())}}),
                  1);
}

}  // namespace lumatel
