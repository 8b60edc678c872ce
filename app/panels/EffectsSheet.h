// The active layer's effects in a sheet: the Properties panel's effects editor, in a scroll
// area, for a layer that can carry effects; otherwise a message. Every change is committed by
// the editor as it is made, so Done (and Return, and a dismissal) only closes.
#pragma once

#include "app/kit/ModelView.h"
#include "app/panels/SheetView.h"

class QLabel;
class QScrollArea;

namespace lumatel {

class ChromeButton;
class EffectsEditor;
class LumatelModel;

class EffectsSheet : public SheetView, public ModelSyncing {
  Q_OBJECT

 public:
  explicit EffectsSheet(LumatelModel& model, QWidget* parent = nullptr);

  // The editor shown, or null while the message is.
  EffectsEditor* editor() const;
  QScrollArea* scrollArea() const { return scroll_; }
  QLabel* message() const { return message_; }
  ChromeButton* doneButton() const { return done_; }

  void dismiss() override { confirm(); }
  void confirm() override;

 protected:
  // The active layer's id when it can carry effects, or empty.
  QString structureKey() const override;
  void rebuild() override;

 private:
  LumatelModel& model_;
  QScrollArea* scroll_;
  QLabel* message_;
  ChromeButton* done_;
};

}  // namespace lumatel
