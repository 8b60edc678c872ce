/*
 * Builds a form whose fields write straight into the sheet's own members, and turns those members
 * into a new picture only at the end. The number fields work through bindings to w_, h_ and dpi_,
 * the name field and the background picker through signals. A preset goes the other way: it sets
 * the three numbers and then has the fields show them. create() passes the raw values through the
 * helpers of NewPictureValues on their way to the model.
 */
#include "app/panels/NewDocumentSheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kit/ChromeButton.h"
#include "app/kit/KitFonts.h"
#include "app/kit/LookText.h"
#include "app/model/LumatelModel.h"
#include "app/panels/LabeledNumber.h"
#include "app/panels/NewPictureValues.h"
#include "app/panels/SheetTitle.h"

namespace lumatel {

// The pixel sizes are stored, not computed from the dpi: Letter is 8.5 x 300 = 2550 by 11 x 300 =
// 3300, and A4's 210 mm / 25.4 x 300 comes to about 2480. Another entry needs the array's size
// raised here and in the header.
const std::array<NewDocumentSheet::Preset, 8> NewDocumentSheet::kPresets{{
    {"Photo 6\u00d74 in (300 dpi)", 1800, 1200, 300},
    {"Photo 3:2 \u2014 3000\u00d72000", 3000, 2000, 300},
    {"Square post 1080", 1080, 1080, 72},
    {"Story / Reel 1080\u00d71920", 1080, 1920, 72},
    {"HD 1920\u00d71080", 1920, 1080, 72},
    {"4K UHD 3840\u00d72160", 3840, 2160, 72},
    {"Letter 8.5\u00d711 in (300 dpi)", 2550, 3300, 300},
    {"A4 (300 dpi)", 2480, 3508, 300},
}};

NewDocumentSheet::NewDocumentSheet(LumatelModel& model, QWidget* parent)
    : SheetView(parent), model_(model) {
  setObjectName("newDocumentSheet");
  const double scale = Kit::scale();
  setFixedWidth(Kit::pixels(470, scale));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Kit::pixels(12, scale));
  column->addWidget(new SheetTitle(QStringLiteral("New Picture"), "doc.badge.plus"));

  nameField_ = new QLineEdit(QString::fromStdString(name_));
  nameField_->setPlaceholderText(QStringLiteral("Name"));
  nameField_->setAccessibleName(QStringLiteral("Name"));
  nameField_->setFont(qaFont(12, FontWeight::regular));
  // Each edit is stored at once, so create() needs no last look at the field when Return confirms
  // the sheet.
  connect(nameField_, &QLineEdit::textChanged, this,
          [this](const QString& text) { name_ = text.toStdString(); });
  column->addWidget(nameField_);

  // A pull-down, never a default button: Return belongs to Create.
  presets_ = new QPushButton(QStringLiteral("Presets"));
  presets_->setAutoDefault(false);
  presets_->setDefault(false);
  presets_->setFixedWidth(Kit::pixels(220, scale));
  presetsMenu_ = new QMenu(presets_);
  for (const Preset& preset : kPresets) {
    // The handler keeps a reference to the entry, which holds because kPresets is static and
    // outlives the menu.
    connect(presetsMenu_->addAction(QString::fromUtf8(preset.name)), &QAction::triggered, this,
            [this, &preset] { choosePreset(preset); });
  }
  presets_->setMenu(presetsMenu_);
  column->addWidget(presets_, 0, Qt::AlignLeft);

  auto* numbers = new QHBoxLayout;
  widthField_ = new LabeledNumber(QStringLiteral("Width (px)"), Binding<double>::to(w_));
  heightField_ = new LabeledNumber(QStringLiteral("Height (px)"), Binding<double>::to(h_));
  dpiField_ = new LabeledNumber(QStringLiteral("DPI"), Binding<double>::to(dpi_));
  numbers->addWidget(widthField_, 0, Qt::AlignVCenter);
  numbers->addWidget(heightField_, 0, Qt::AlignVCenter);
  numbers->addWidget(dpiField_, 0, Qt::AlignVCenter);
  numbers->addStretch(1);
  column->addLayout(numbers);

  auto* background = new QHBoxLayout;
  background->addWidget(
      new LookText(QStringLiteral("Background"), qaFont(12, FontWeight::regular), &Look::text));
  backgroundPicker_ = new QComboBox;
  backgroundPicker_->setAccessibleName(QStringLiteral("Background"));
  // The order matters: the index goes to backgroundChoice() as it is, where 0 is white, 1 black, 2
  // none and 3 falls through to the second colour.
  for (const char* choice : {"White", "Black", "Transparent", "Second color"}) {
    backgroundPicker_->addItem(QString::fromUtf8(choice));
  }
  backgroundPicker_->setCurrentIndex(bg_);
  connect(backgroundPicker_, &QComboBox::currentIndexChanged, this,
          [this](int index) { bg_ = index; });
  background->addWidget(backgroundPicker_);
  background->addStretch(1);
  column->addLayout(background);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new ChromeButton(QStringLiteral("Cancel"));
  connect(cancel_, &QAbstractButton::clicked, this, [this] { cancel(); });
  buttons->addWidget(cancel_);
  create_ = new ChromeButton(QStringLiteral("Create"), true);
  connect(create_, &QAbstractButton::clicked, this, [this] { create(); });
  buttons->addWidget(create_);
  column->addLayout(buttons);
}

// Setting the members does not tell the fields, so they are refreshed once all three numbers are
// in. The name and the background stay as they were.
void NewDocumentSheet::choosePreset(const Preset& preset) {
  w_ = preset.width;
  h_ = preset.height;
  dpi_ = preset.dpi;
  for (LabeledNumber* field : {widthField_, heightField_, dpiField_}) field->refresh();
}

void NewDocumentSheet::create() {
  // The second colour as it is now, before anything else moves.
  const std::optional<OmbrelColor> background = backgroundChoice(bg_, model_.secondary());
  model_.setSheet(std::nullopt);
  model_.newDocument(wholeSide(w_), wholeSide(h_), pictureResolution(dpi_), background,
                     pictureName(name_));
}

void NewDocumentSheet::cancel() { model_.setSheet(std::nullopt); }

}  // namespace lumatel
