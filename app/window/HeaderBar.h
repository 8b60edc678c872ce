// The bar across the top of the main window: the product's badge, name and maker's pill, a
// divider, one tab per open picture in a strip that scrolls sideways, and at the right end the
// theme swatches, the interface-zoom control and the help button.
//
// Its structure is the list of open pictures in order: a change of it reuses the tabs by
// session id and makes tabs only for new pictures. Every other change (the current picture,
// an unsaved mark) is shown in the tabs there are.
#pragma once

#include <QScrollArea>
#include <map>
#include <vector>

#include "app/kit/KitShadow.h"
#include "app/kit/ModelView.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

class DocTab;
class LumatelModel;
class MiniRound;

class HeaderBar : public ModelView, public KitSurface {
  Q_OBJECT

 public:
  explicit HeaderBar(LumatelModel& model, QWidget* parent = nullptr);

  // The tabs in strip order.
  std::vector<DocTab*> tabs() const;
  DocTab* tab(const Uuid& id) const;
  QScrollArea* tabStrip() const { return strip_; }
  MiniRound* helpButton() const { return help_; }

 protected:
  QString structureKey() const override;
  void rebuild() override;
  void syncValues() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  LumatelModel& model_;
  QScrollArea* strip_;
  QWidget* row_;
  MiniRound* help_;
  std::map<Uuid, DocTab*> tabs_;
  std::optional<Uuid> shownCurrent_;
};

}  // namespace lumatel
