// The Properties tab of the main window's right-hand column: the active layer's name and kind,
// its clipping and lock switches, the editor of its kind and, for pixel, fill, text and shape
// layers, its layer effects. The body is made again only when the active layer or its kind
// changes; every other change shows the new values in the controls there are.
#pragma once

#include <QPointer>
#include <optional>

#include "app/kit/ModelView.h"
#include "engine/document/LumatelLayer.h"

class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace lumatel {

class EditorView;
class EffectsEditor;
class ElidedLabel;
class LumatelModel;
class QaAnodizedPill;

class PropertiesPanel : public ModelView {
  Q_OBJECT

 public:
  explicit PropertiesPanel(LumatelModel& model, QWidget* parent = nullptr);

  // The title of each kind, as the pill shows it in capitals.
  static QString kindTitle(LumatelLayerKind kind);
  // The hint under a group's switches, for its number of direct children.
  static QString groupHint(std::size_t children);

  QScrollArea* scrollArea() const { return scroll_; }
  // The body's parts; null when the body has none of them.
  QLabel* emptyText() const { return empty_; }
  ElidedLabel* nameLabel() const { return name_; }
  QaAnodizedPill* kindPill() const { return pill_; }
  QCheckBox* clipSwitch() const { return clip_; }
  QCheckBox* lockSwitch() const { return lock_; }
  QLabel* hint() const { return hint_; }
  // The editor of the layer's kind, and its effects editor.
  EditorView* kindEditor() const { return editor_; }
  EffectsEditor* effectsEditor() const { return effects_; }
  QWidget* divider() const { return divider_; }
  // Makes the next sync build the body again (the benchmark's comparison).
  void forgetBody() { ++generation_; }

 protected:
  QString structureKey() const override;
  void rebuild() override;
  void syncValues() override;

 private:
  // The active layer of the current picture, in its tree: valid until the tree changes.
  const LumatelLayer* activeLayer() const;
  QWidget* buildLayerBody(const LumatelLayer& layer);

  LumatelModel& model_;
  QScrollArea* scroll_;
  // The layer the body was made for.
  std::optional<Uuid> shown_;
  int generation_ = 0;
  QPointer<QWidget> body_;
  QLabel* empty_ = nullptr;
  ElidedLabel* name_ = nullptr;
  QaAnodizedPill* pill_ = nullptr;
  QCheckBox* clip_ = nullptr;
  QCheckBox* lock_ = nullptr;
  QLabel* hint_ = nullptr;
  EditorView* editor_ = nullptr;
  EffectsEditor* effects_ = nullptr;
  QWidget* divider_ = nullptr;
};

}  // namespace lumatel
