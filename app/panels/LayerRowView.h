// One line of the layer list: the eye, the indentation of the layer's depth, the clipping
// mark, a group's chevron, the layer's thumbnail over a checkerboard, the mask's thumbnail,
// the name over a description, the effects badge and the lock. The eye, chevron, lock and
// thumbnails take their own clicks; a click anywhere else selects the layer, a double click
// opens the rename popup, and the context menu holds the layer's commands.
//
// A row lives as long as its layer stays in the list: the panel hands it the layer again at
// every change and the row changes only the parts that differ. Its pictures are made when they
// are painted and kept while the layer's content key stays the same.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/panels/LayerThumbnails.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelLayer.h"

class QMenu;

namespace lumatel {

class LumatelModel;
class RenamePopup;
class RowGlyph;
class RowTexts;
class RowThumb;

class LayerRowView : public QWidget {
  Q_OBJECT

 public:
  LayerRowView(LumatelModel& model, const Uuid& id, QWidget* parent = nullptr);

  // Shows the layer at `depth` of `document` (held weakly), selected or not, with the mask
  // being edited or not.
  void show(const LumatelLayer& layer, int depth, const std::shared_ptr<LumatelDocument>& document,
            bool selected, bool editMask);

  const Uuid& layerID() const { return id_; }
  int depth() const { return depth_; }
  bool isSelected() const { return selected_; }

  // The description under the name.
  static std::string kindText(const LumatelLayer& layer);

  // The menu the row shows for a right click; its actions run the layer's commands.
  std::unique_ptr<QMenu> makeContextMenu();
  // Opens the rename popup with the layer's current name.
  void openRename();
  RenamePopup* renamePopup() const { return rename_; }

  RowGlyph* eye() const { return eye_; }
  QWidget* indent() const { return indent_; }
  RowGlyph* clipMark() const { return clip_; }
  RowGlyph* chevron() const { return chevron_; }
  RowThumb* layerThumb() const { return layerThumb_; }
  RowThumb* maskThumb() const { return maskThumb_; }
  RowTexts* texts() const { return texts_; }
  RowGlyph* effectsBadge() const { return effects_; }
  RowGlyph* lock() const { return lock_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // What the row shows of its layer; the pictures look the layer up again when painted.
  struct Shown {
    std::string name;
    LumatelLayerKind kind = LumatelLayerKind::pixel;
    std::optional<AdjustmentType> adjustment;
    bool visible = true;
    bool locked = false;
    bool clipping = false;
    bool expanded = true;
    bool hasMask = false;
    bool maskEnabled = true;
  };

  void build();
  void paintLayerThumb(QPainter& painter, const QRectF& area);
  void paintMaskThumb(QPainter& painter, const QRectF& area);
  // The live layer, or none when it has left the document.
  const LumatelLayer* liveLayer(const LumatelDocument& document) const;
  // Asks for a repaint of a picture whose key moved on, when the row can be seen.
  void refreshPictures(const LumatelLayer& layer, const LumatelDocument& document);
  QColor foreground() const;

  void select();
  void toggleExpanded();

  LumatelModel& model_;
  Uuid id_;
  std::weak_ptr<LumatelDocument> document_;
  Shown shown_;
  int depth_ = -1;
  bool selected_ = false;
  bool editMask_ = false;
  std::uint64_t shownKey_ = 0;
  LayerThumbnails pictures_;

  RowGlyph* eye_ = nullptr;
  QWidget* indent_ = nullptr;
  RowGlyph* clip_ = nullptr;
  RowGlyph* chevron_ = nullptr;
  RowThumb* layerThumb_ = nullptr;
  RowThumb* maskThumb_ = nullptr;
  RowTexts* texts_ = nullptr;
  RowGlyph* effects_ = nullptr;
  RowGlyph* lock_ = nullptr;
  RenamePopup* rename_ = nullptr;
};

}  // namespace lumatel
