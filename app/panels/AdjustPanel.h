// The Adjust tab of the main window's right-hand column: one tile per adjustment kind adds
// that adjustment layer; the filters, one row per category, open their live preview; and the
// retouch row starts Smart Fill, skin smoothing, automatic red eye and the subject and sky
// selections. Every control makes exactly one model call and none is ever disabled: the model
// refuses what cannot be done and says so itself.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QScrollArea;

namespace lumatel {

class ChromeButton;
class FlowButtons;
class LumatelModel;
class TileButton;
class AdaptiveGridLayout;

class AdjustPanel : public QWidget {
  Q_OBJECT

 public:
  explicit AdjustPanel(LumatelModel& model, QWidget* parent = nullptr);

  QScrollArea* scrollArea() const { return scroll_; }
  // The tiles in kind order, their grid, the filter rows in category order and the five
  // retouch buttons in order.
  const std::vector<TileButton*>& tiles() const { return tiles_; }
  AdaptiveGridLayout* tileGrid() const { return tileGrid_; }
  const std::vector<FlowButtons*>& filterRows() const { return filterRows_; }
  const std::vector<ChromeButton*>& retouchButtons() const { return retouch_; }

  // What a filter button runs: the catalogue's filter of that id starts its preview; an id the
  // catalogue does not know does nothing.
  void startFilterNamed(const std::string& id);

 private:
  QWidget* buildTiles();
  QWidget* buildFilterRow(int category);
  QWidget* buildRetouchRow(const std::vector<ChromeButton*>& buttons);

  LumatelModel& model_;
  QScrollArea* scroll_ = nullptr;
  std::vector<TileButton*> tiles_;
  AdaptiveGridLayout* tileGrid_ = nullptr;
  std::vector<FlowButtons*> filterRows_;
  std::vector<ChromeButton*> retouch_;
};

}  // namespace lumatel
