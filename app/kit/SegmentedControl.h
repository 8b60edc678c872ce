// The chrome's segmented choice: a row of text or symbol segments in a sunken capsule, the
// chosen one lit with the accent glow. It keeps no value of its own: it reads the choice
// through its binding each time it paints, and a click writes the segment's value through it.
#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/Binding.h"
#include "app/kit/CutText.h"

namespace lumatel {

class SegmentedControl : public QWidget, public ReportsCutText {
  Q_OBJECT

 public:
  struct Segment {
    QString text{};        // shown when there is no symbol; also the accessible name
    std::string symbol{};  // a symbol name, drawn in place of the text
    QString help{};        // the segment's tooltip, verbatim
    int value = 0;
  };
  struct Options {
    std::vector<Segment> segments{};
    Binding<int> value{};
    // The exact width in points, widened only as far as the texts need to show whole; none:
    // as wide as the room it is given (never narrower than its widest segment times their
    // number). The segments share the width equally.
    std::optional<double> width{};
  };

  explicit SegmentedControl(Options options, QWidget* parent = nullptr);

  const std::vector<Segment>& segments() const { return options_.segments; }
  // The index of the segment whose value the binding reads; none when no segment has it.
  std::optional<int> selectedIndex() const;
  // The segment's frame in the control's coordinates.
  QRect segmentRect(int index) const;
  int segmentAt(QPoint position) const;
  // A text segment's text as drawn in its present frame: whole, or cut short with an ellipsis.
  QString shownText(int index) const;
  QStringList cutTexts() const override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 Q_SIGNALS:
  // The user chose a segment (by mouse or keyboard); its value was written already.
  void activated(int value);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void choose(int index);
  // The narrowest width at which no text segment is cut (0 without text segments).
  int leastTextWidth() const;

  Options options_;
  double scale_;
  QFont font_;
};

}  // namespace lumatel
