// The Layers panel of the main window's right-hand column: the caption with the active layer's
// blend mode, its Opacity and Fill sliders, the list of the picture's layers (top of the stack
// first, the members of expanded groups below their group) and the toolbar of layer commands.
//
// Its structure is the rows' ids and depths and the active layer's kind. Rows are kept by
// layer id: a change of structure makes rows only for new layers, drops those of layers that
// went and moves the rest; any other change shows the new values in the rows there are. The
// list keeps its scroll position and never scrolls by itself.
#pragma once

#include <QString>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/kit/ModelView.h"
#include "engine/document/LumatelLayer.h"

class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace lumatel {

class DoubleSlider;
class LayerRowView;
class LookText;
class LumatelModel;
class MiniRound;

class LayersPanel : public ModelView {
  Q_OBJECT

 public:
  explicit LayersPanel(LumatelModel& model, QWidget* parent = nullptr);

  // The header: the blend-mode menu's button, the row of sliders and each slider's readout.
  QPushButton* blendButton() const { return blend_; }
  QWidget* sliderRow() const { return sliders_; }
  QWidget* fillGroup() const { return fillGroup_; }
  DoubleSlider* opacitySlider() const { return opacity_; }
  DoubleSlider* fillSlider() const { return fill_; }
  QString opacityReadout() const;
  QString fillReadout() const;

  // The list and its rows in the order shown.
  QScrollArea* list() const { return list_; }
  std::vector<LayerRowView*> rows() const;
  // How many row widgets the panel has made so far.
  int rowsMade() const { return rowsMade_; }
  // Drops every row, so the next sync makes them all again (the benchmark's comparison).
  void forgetRows();

  // The toolbar: its buttons in order, and its three menus.
  const std::vector<MiniRound*>& toolbarButtons() const { return buttons_; }
  QToolButton* adjustmentMenu() const { return adjustmentMenu_; }
  QToolButton* fillMenu() const { return fillMenu_; }
  QToolButton* maskMenu() const { return maskMenu_; }

 protected:
  QString structureKey() const override;
  void rebuild() override;
  void syncValues() override;

 private:
  // One line of the list: a layer of the live tree, valid until the tree changes.
  struct Listed {
    Uuid id;
    int depth;
    const LumatelLayer* layer;
  };

  QWidget* buildHeader();
  QWidget* buildSliders();
  QWidget* buildList();
  QWidget* buildToolbar();
  QWidget* miniSlider(const QString& label, DoubleSlider*& slider, LookText*& readout,
                      const std::string& step, double LumatelLayer::*field);
  void placeRows();

  LumatelModel& model_;
  // The rows of the tree as the last structure key saw them.
  mutable std::vector<Listed> listed_;
  // The layer the header's controls write to: the one active at the last sync.
  std::optional<Uuid> bound_;
  int generation_ = 0;

  QPushButton* blend_ = nullptr;
  QMenu* blendMenu_ = nullptr;
  QWidget* sliders_ = nullptr;
  QWidget* fillGroup_ = nullptr;
  DoubleSlider* opacity_ = nullptr;
  DoubleSlider* fill_ = nullptr;
  LookText* opacityText_ = nullptr;
  LookText* fillText_ = nullptr;
  QScrollArea* list_ = nullptr;
  QWidget* rowsHost_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  std::unordered_map<Uuid, LayerRowView*> rowsByID_;
  std::vector<LayerRowView*> order_;
  int rowsMade_ = 0;
  std::vector<MiniRound*> buttons_;
  QToolButton* adjustmentMenu_ = nullptr;
  QToolButton* fillMenu_ = nullptr;
  QToolButton* maskMenu_ = nullptr;
};

}  // namespace lumatel
