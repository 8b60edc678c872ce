// The header's interface-zoom control: a smaller button, the percentage, a bigger button.
#pragma once

#include <QWidget>

namespace lumatel {

class LookText;
class MiniRound;

class ZoomControl : public QWidget {
  Q_OBJECT

 public:
  explicit ZoomControl(QWidget* parent = nullptr);

  // "115%": the stored factor, clamped, in whole per cent.
  static QString percentText();
  QString shownText() const;
  MiniRound* smaller() const { return smaller_; }
  MiniRound* bigger() const { return bigger_; }

 private:
  MiniRound* smaller_;
  LookText* percent_;
  MiniRound* bigger_;
};

}  // namespace lumatel
