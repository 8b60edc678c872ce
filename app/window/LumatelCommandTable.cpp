// The items of the command table, menu by menu.

#include "app/model/LumatelModel.h"
#include "app/window/LumatelCommands.h"
#include "app/window/TextForwarding.h"
#include "engine/core/AdjustmentType.h"
#include "engine/core/FilterCatalog.h"

namespace lumatel {
namespace {

using Action = std::function<void()>;

// Builds the list: `in(path)` sets the menu the following items go to.
class TableBuilder {
 public:
  // The list belongs to the caller and has to outlive the builder.
  explicit TableBuilder(std::vector<CommandItem>& items) : items_(items) {}

  void in(QString path) { path_ = std::move(path); }
  // The returned reference points into the vector and is good only until the next item or divider
  // is added, since growth moves the elements. Set currentTitle or enabled on it in the same
  // statement, as the Edit menu does.
  CommandItem& item(QString title, QKeySequence shortcut, Action action) {
    CommandItem& made = items_.emplace_back();
    made.path = path_;
    made.title = std::move(title);
    made.shortcut = std::move(shortcut);
    made.action = std::move(action);
    return made;
  }
  // For items without a shortcut: the key sequence stays empty.
  CommandItem& item(QString title, Action action) { return item(std::move(title), {}, action); }
  // A divider is an entry for which only the menu path is set.
  void divider() { items_.emplace_back().path = path_; }

 private:
  std::vector<CommandItem>& items_;
  QString path_;
};

QKeySequence keys(QKeyCombination combination) { return QKeySequence(combination); }

// The Edit items a focused text widget takes first.
Action textFirst(TextAction text, Action model) {
  return [text, model = std::move(model)] {
    if (!forwardToText(text)) model();
  };
}

// The sheet is copied into the action, so it can be passed as a temporary and set again at each
// use.
Action openSheet(LumatelModel& model, Sheet sheet) {
  return [&model, sheet] { model.setSheet(sheet); };
}

// The prefix brings its own space: the step "Crop" gives "Undo Crop", and no step gives the bare
// "Undo".
QString titled(const char* prefix, const std::optional<std::string>& step, const char* bare) {
  return step ? QString::fromUtf8(prefix) + QString::fromStdString(*step) : QString(bare);
}

// The actions in this and the other menus keep a reference to the model, so it has to outlive the
// finished list. Quitting is the caller's business and comes in as a ready action.
void fileMenu(TableBuilder& table, LumatelModel& model, Action quit) {
  table.in("File");
  table.item("New Picture\u2026", keys(Qt::CTRL | Qt::Key_N),
             openSheet(model, Sheet::of(Sheet::Kind::newDocument)));
  table.item("Open\u2026", keys(Qt::CTRL | Qt::Key_O), [&model] { model.openPanel(); });
  table.divider();
  table.item("Place Picture as Layer\u2026", keys(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
             [&model] { model.importAsLayerPanel(); });
  table.item("Recover Autosaved Work\u2026", openSheet(model, Sheet::of(Sheet::Kind::recovery)));
  table.divider();
  table.item("Close Picture", keys(Qt::CTRL | Qt::Key_W), [&model] { model.close(); });
  // Save and Save As share one call; true stands for Save As.
  table.item("Save", keys(Qt::CTRL | Qt::Key_S), [&model] { model.save(false); });
  table.item("Save As\u2026", keys(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
             [&model] { model.save(true); });
  table.divider();
  table.item("Export (JPEG, PNG, TIFF, HEIC)\u2026", keys(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
             openSheet(model, Sheet::of(Sheet::Kind::exportPicture)));
  table.item("Export Layered PSD\u2026", [&model] { model.exportPSD(); });
  table.divider();
  table.item("Quit", keys(Qt::CTRL | Qt::Key_Q), std::move(quit));
}

void editMenu(TableBuilder& table, LumatelModel& model) {
  table.in("Edit");
  table
      .item("Undo", keys(Qt::CTRL | Qt::Key_Z),
            textFirst(TextAction::undo, [&model] { model.undo(); }))
      .currentTitle = [&model] {
    // Worked out at each call from the picture of that moment; without a picture there is no step
    // and the title is plain "Undo".
    const auto doc = model.doc();
    return titled("Undo ", doc ? doc->undoName() : std::nullopt, "Undo");
  };
  table
      .item("Redo", keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
            textFirst(TextAction::redo, [&model] { model.redo(); }))
      .currentTitle = [&model] {
    const auto doc = model.doc();
    return titled("Redo ", doc ? doc->redoName() : std::nullopt, "Redo");
  };
  table.item("Take History Snapshot", [&model] { model.takeSnapshot(); });
  table.divider();
  table.item("Cut", keys(Qt::CTRL | Qt::Key_X),
             textFirst(TextAction::cut, [&model] { model.cut(); }));
  table.item("Copy", keys(Qt::CTRL | Qt::Key_C),
             textFirst(TextAction::copy, [&model] { model.copy(false); }));
  // Not offered to a text widget first, unlike Copy, so the action goes to the model even when
  // such a widget has the focus.
  table.item("Copy Merged", keys(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [&model] { model.copy(true); });
  table.item("Paste as New Layer", keys(Qt::CTRL | Qt::Key_V),
             textFirst(TextAction::paste, [&model] { model.paste(); }));
  table.divider();
  // The flag picks the colour: false for the paint colour, true for the second one.
  table.item("Fill with Paint Color", keys(Qt::ALT | Qt::Key_Backspace),
             [&model] { model.fillSelection(false); });
  table.item("Fill with Second Color", keys(Qt::CTRL | Qt::Key_Backspace),
             [&model] { model.fillSelection(true); });
  table.item("Clear Pixels", [&model] { model.clearPixels(); });
  table.divider();
  table.item("Free Transform", keys(Qt::CTRL | Qt::Key_T),
             [&model] { model.beginTransform(TransformMode::free); });
  table.item("Perspective", [&model] { model.beginTransform(TransformMode::perspective); });
  table.item("Warp", [&model] { model.beginTransform(TransformMode::warp); });
  // Asked anew at each check, so both items follow the running transform and are disabled without
  // one.
  const auto transforming = [&model] { return model.transform() != nullptr; };
  table.item("Apply Transform", [&model] { model.applyTransform(); }).enabled = transforming;
  table.item("Cancel Transform", [&model] { model.cancelTransform(); }).enabled = transforming;
}

void viewMenu(TableBuilder& table, LumatelModel& model) {
  table.in("View");
  // One strong reference to the canvas per call; nothing while there is none.
  const auto onCanvas = [&model](void (CanvasView::*call)()) -> Action {
    return [&model, call] {
      if (const std::shared_ptr<CanvasView> canvas = model.canvas()) ((*canvas).*call)();
    };
  };
  // zoomStep() needs an argument, which the member pointer above cannot carry.
  const auto step = [&model](bool in) -> Action {
    return [&model, in] {
      if (const std::shared_ptr<CanvasView> canvas = model.canvas()) canvas->zoomStep(in);
    };
  };
  table.item("Canvas: Zoom In", keys(Qt::CTRL | Qt::ALT | Qt::Key_Equal), step(true));
  table.item("Canvas: Zoom Out", keys(Qt::CTRL | Qt::ALT | Qt::Key_Minus), step(false));
  table.item("Canvas: Fit in Window", keys(Qt::CTRL | Qt::ALT | Qt::Key_0),
             onCanvas(&CanvasView::fit));
  table.item("Canvas: Actual Pixels (100%)", keys(Qt::CTRL | Qt::ALT | Qt::Key_1),
             onCanvas(&CanvasView::actualPixels));
  table.divider();
}

void selectMenu(TableBuilder& table, LumatelModel& model) {
  table.in("Select");
  table.item("Select All", keys(Qt::CTRL | Qt::Key_A),
             textFirst(TextAction::selectAll, [&model] { model.selectAll(); }));
  table.item("Deselect", keys(Qt::CTRL | Qt::Key_D), [&model] { model.deselect(); });
  table.item("Invert Selection", keys(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
             [&model] { model.invertSelection(); });
  table.divider();
  table.item("Select Subject", [&model] { model.selectSubject(); });
  table.item("Select Sky", [&model] { model.selectSky(); });
  table.item("Select Layer Shape", [&model] { model.selectLayerShape(); });
  table.item("Select Mask Area", [&model] { model.selectMaskArea(); });
  table.divider();
  table.item("Feather\u2026", keys(Qt::CTRL | Qt::ALT | Qt::Key_F),
             openSheet(model, Sheet::refine("feather")));
  // The same word serves as the refine kind and, with its first letter raised, as the title:
  // "grow" becomes "Grow…".
  for (const char* kind : {"grow", "shrink", "smooth", "border"}) {
    QString title = QString::fromLatin1(kind);
    title[0] = title[0].toUpper();
    table.item(title + u'\u2026', openSheet(model, Sheet::refine(kind)));
  }
}

void imageMenu(TableBuilder& table, LumatelModel& model) {
  // Follows the enum, so a new adjustment type gets its menu item without a change here.
  for (AdjustmentType type : allCases<AdjustmentType>()) {
    table.in("Image/New Adjustment Layer");
    // The length is passed along because displayName() gives its text by data and size, which need
    // not end in a null.
    table.item(QString::fromUtf8(displayName(type).data(), displayName(type).size()),
               [&model, type] { model.addAdjustment(type); });
  }
  // Back to the parent menu: the path stays on the submenu until it is set again.
  table.in("Image");
  table.divider();
  table.item("Image Size\u2026", keys(Qt::CTRL | Qt::ALT | Qt::Key_I),
             openSheet(model, Sheet::of(Sheet::Kind::imageSize)));
  table.item("Canvas Size\u2026", keys(Qt::CTRL | Qt::ALT | Qt::Key_C),
             openSheet(model, Sheet::of(Sheet::Kind::canvasSize)));
  table.item("Crop to Selection", [&model] { model.cropToSelection(); });
  table.divider();
  // The argument counts clockwise quarter turns: 1 is 90 degrees, -1 is 90 the other way and 2 is
  // 180.
  table.item("Rotate 90\u00B0 Clockwise", [&model] { model.rotate(1); });
  table.item("Rotate 90\u00B0 Counter-clockwise", [&model] { model.rotate(-1); });
  table.item("Rotate 180\u00B0", [&model] { model.rotate(2); });
  table.item("Flip Horizontal", [&model] { model.flip(true); });
  table.item("Flip Vertical", [&model] { model.flip(false); });
  table.divider();
  table.item("Smart Fill (remove selected object)", keys(Qt::SHIFT | Qt::Key_Backspace),
             [&model] { model.smartFill(); });
  table.item("Smooth Skin\u2026", [&model] { model.startSmoothSkin(); });
  table.item("Auto Red Eye", [&model] { model.autoRedEye(); });
  table.divider();
  table.item("Flatten Image", [&model] { model.flatten(); });
}

void layerMenu(TableBuilder& table, LumatelModel& model) {
  table.in("Layer");
  table.item("New Layer", keys(Qt::CTRL | Qt::SHIFT | Qt::Key_N), [&model] { model.addLayer(); });
  table.in("Layer/New Fill Layer");
  const std::pair<const char*, FillKind> fills[] = {{"Solid Color", FillKind::solid},
                                                    {"Linear Gradient", FillKind::linearGradient},
                                                    {"Radial Gradient", FillKind::radialGradient},
                                                    {"Pattern", FillKind::pattern}};
  for (const auto& [title, kind] : fills) {
    // The init capture copies the kind out of the local array, which is gone when the action runs.
    table.item(title, [&model, kind = kind] { model.addFill(kind); });
  }
  table.in("Layer");
  table.item("Duplicate Layer", keys(Qt::CTRL | Qt::Key_J), [&model] { model.duplicateLayer(); });
  table.item("Delete Layer", [&model] { model.deleteLayer(); });
  table.divider();
  table.item("Group Layer", keys(Qt::CTRL | Qt::Key_G), [&model] { model.addGroup(); });
  table.item("Ungroup", keys(Qt::CTRL | Qt::SHIFT | Qt::Key_G), [&model] { model.ungroup(); });
  table.item("Move Layer Up", keys(Qt::CTRL | Qt::Key_BracketRight),
             [&model] { model.moveLayer(true); });
  table.item("Move Layer Down", keys(Qt::CTRL | Qt::Key_BracketLeft),
             [&model] { model.moveLayer(false); });
  // This divider still belongs to Layer, as the path changes only on the next line; the one after
  // the mask kinds lies inside the submenu.
  table.divider();
  table.in("Layer/Layer Mask");
  const std::pair<const char*, NewMask> masks[] = {{"Reveal All", NewMask::revealAll},
                                                   {"Hide All", NewMask::hideAll},
                                                   {"Reveal Selection", NewMask::revealSelection},
                                                   {"Hide Selection", NewMask::hideSelection}};
  for (const auto& [title, how] : masks) {
    table.item(title, [&model, how = how] { model.addMask(how); });
  }
  table.divider();
  table.item("Invert Mask", [&model] { model.invertMask(); });
  table.item("Mask On / Off", [&model] { model.toggleMaskEnabled(); });
  table.item("Apply Mask", [&model] { model.applyMask(); });
  table.item("Delete Mask", [&model] { model.deleteMask(); });
  table.in("Layer");
  // The active layer is looked up when the command runs; without one nothing happens.
  table.item("Create / Release Clipping Mask", keys(Qt::CTRL | Qt::ALT | Qt::Key_G), [&model] {
    if (const std::optional<Uuid> id = model.activeID()) model.toggleClip(*id);
  });
  table.item("Layer Effects\u2026", openSheet(model, Sheet::of(Sheet::Kind::layerEffects)));
  table.divider();
  table.item("Rasterize Layer", [&model] { model.rasterize(); });
  table.item("Merge Down", keys(Qt::CTRL | Qt::Key_E), [&model] { model.mergeDown(); });
  table.item("Stamp Visible (new merged layer)", keys(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_E),
             [&model] { model.stampVisible(); });
}

void filterMenu(TableBuilder& table, LumatelModel& model) {
  // One submenu per category, in enum order, each filled with the matching filters in catalogue
  // order. A category without filters adds no entry, since in() alone only stores the path.
  for (FilterCategory category : allCases<FilterCategory>()) {
    table.in("Filter/" + QString::fromUtf8(rawValue(category).data(), rawValue(category).size()));
    for (const FilterDef& filter : FilterCatalog::all()) {
      if (filter.category != category) continue;
      // The action refers to the catalogue's own entry, so those entries have to stay in place as
      // long as the items do.
      table.item(QString::fromStdString(filter.name) + u'\u2026',
                 [&model, &filter] { model.startFilter(filter); });
    }
  }
}

}  // namespace

// The calls append in turn, so their order is the order of the list: File, Edit, Select, Image,
// Layer, Filter, View. The builder is needed only during this call, and the items keep nothing of
// it.
std::vector<CommandItem> lumatelCommandItems(LumatelModel& model, std::function<void()> quit) {
  std::vector<CommandItem> items;
  TableBuilder table(items);
  fileMenu(table, model, std::move(quit));
  editMenu(table, model);
  selectMenu(table, model);
  imageMenu(table, model);
  layerMenu(table, model);
  filterMenu(table, model);
  viewMenu(table, model);
  return items;
}

}  // namespace lumatel
