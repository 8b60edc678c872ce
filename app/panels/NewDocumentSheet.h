// The New Picture sheet: a name, a size and resolution typed or taken from a preset, and a
// background; Create closes the sheet and asks the model for the picture, Cancel only closes
// it. Every opening starts from "Untitled", 3000 x 2000 pixels at 300 dpi on white.
#pragma once

#include <array>
#include <string>

#include "app/panels/SheetView.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace lumatel {

class ChromeButton;
class LabeledNumber;
class LumatelModel;

class NewDocumentSheet : public SheetView {
  Q_OBJECT

 public:
  struct Preset {
    const char* name;
    int width;
    int height;
    int dpi;
  };
  static const std::array<Preset, 8> kPresets;

  explicit NewDocumentSheet(LumatelModel& model, QWidget* parent = nullptr);

  // The values as typed and chosen.
  double width() const { return w_; }
  double height() const { return h_; }
  double dpi() const { return dpi_; }
  int background() const { return bg_; }
  const std::string& name() const { return name_; }

  QLineEdit* nameField() const { return nameField_; }
  QPushButton* presetsButton() const { return presets_; }
  QMenu* presetsMenu() const { return presetsMenu_; }
  LabeledNumber* widthField() const { return widthField_; }
  LabeledNumber* heightField() const { return heightField_; }
  LabeledNumber* dpiField() const { return dpiField_; }
  QComboBox* backgroundPicker() const { return backgroundPicker_; }
  ChromeButton* cancelButton() const { return cancel_; }
  ChromeButton* createButton() const { return create_; }

  void choosePreset(const Preset& preset);
  void create();
  void cancel();

  void dismiss() override { cancel(); }
  void confirm() override { create(); }

 private:
  LumatelModel& model_;
  double w_ = 3000;
  double h_ = 2000;
  double dpi_ = 300;
  int bg_ = 0;
  std::string name_ = "Untitled";

  QLineEdit* nameField_ = nullptr;
  QPushButton* presets_ = nullptr;
  QMenu* presetsMenu_ = nullptr;
  LabeledNumber* widthField_ = nullptr;
  LabeledNumber* heightField_ = nullptr;
  LabeledNumber* dpiField_ = nullptr;
  QComboBox* backgroundPicker_ = nullptr;
  ChromeButton* cancel_ = nullptr;
  ChromeButton* create_ = nullptr;
};

}  // namespace lumatel
