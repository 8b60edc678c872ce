// The panel of the two painting colours at the top of the right-hand column: a well for the
// paint colour and one for the second colour, buttons that swap them and reset them to black
// and white, and the paint colour's hex code. Neither colour change makes a history step.
#pragma once

#include "app/kit/ModelView.h"
#include "engine/core/OmbrelColor.h"

namespace lumatel {

class ColorWell;
class LookText;
class LumatelModel;
class MiniRound;

class ColorStrip : public ModelView {
  Q_OBJECT

 public:
  explicit ColorStrip(LumatelModel& model, QWidget* parent = nullptr);

  // The paint colour becomes the second colour and the second the first: two assignments.
  static void swap(LumatelModel& model);
  // Opaque black paint, white second colour.
  static void reset(LumatelModel& model);

  ColorWell* paintWell() const { return paint_; }
  ColorWell* secondWell() const { return second_; }
  MiniRound* swapButton() const { return swap_; }
  MiniRound* resetButton() const { return reset_; }
  LookText* hexLabel() const { return hex_; }

 protected:
  void syncValues() override;

 private:
  LumatelModel& model_;
  ColorWell* paint_;
  ColorWell* second_;
  MiniRound* swap_;
  MiniRound* reset_;
  LookText* hex_;
  OmbrelColor shownPaint_;
  OmbrelColor shownSecond_;
};

}  // namespace lumatel
