// The keyboard, the wheel, the pinch and dropped files on the canvas. Space pans with any
// tool, Return and Enter apply, Escape cancels, Backspace and Delete clear, the brackets
// resize the current tool, the zoom keys zoom and each tool's letter chooses it. Keys with
// Ctrl or Meta, and keys the canvas does not use, go on to the window and its menus.
#include <cmath>
#include <string_view>

#include "app/canvas/CanvasWidget.h"
#include "app/canvas/DragRules.h"

namespace lumatel {
namespace {

constexpr double kBracketDown = 0.8333333333333334;  // 1 / 1.2
constexpr double kBracketUp = 1.2;
constexpr double kScrollZoomIn = 1.1;
constexpr double kScrollZoomOut = 0.9090909090909091;  // 1 / 1.1
// View points per wheel notch; precise deltas are already in view points.
constexpr double kNotchPan = 8;

bool isDeleteKey(KeyCode code) {
  return code == KeyCode::backspace || code == KeyCode::forwardDelete;
}

bool isActionKey(KeyCode code) {
  return code == KeyCode::space || code == KeyCode::returnKey || code == KeyCode::enter ||
         code == KeyCode::escape || isDeleteKey(code);
}

bool isViewOrSizeKey(std::string_view chars) {
  return chars == "[" || chars == "]" || chars == "=" || chars == "+" || chars == "-" ||
         chars == "0" || chars == "1";
}

// The first tool whose key the characters are; the hand tool's Space is a key of its own.
std::optional<Tool> toolForKey(std::string_view chars) {
  if (chars.empty()) return std::nullopt;
  for (const Tool tool : allCases<Tool>()) {
    const std::string_view key = toolKey(tool);
    if (key == " ") continue;
    if (key == chars) return tool;
  }
  return std::nullopt;
}

}  // namespace

bool CanvasWidget::keyDown(const KeyEvent& event) {
  // Without a model the canvas keeps its keys to itself.
  if (!model_) return true;
  LumatelModel& model = *model_;
  switch (event.code) {
    case KeyCode::space:
      spaceDown_ = true;
      return true;
    case KeyCode::returnKey:
    case KeyCode::enter:
      if (model.transform()) {
        model.applyTransform();
      } else if (model.cropRect()) {
        if (modelCalls_.applyCrop) modelCalls_.applyCrop(model);
      } else if (model.tool() == Tool::polygonLasso) {
        finishPolygon(SelectionOp::replace);
      }
      return true;
    case KeyCode::escape:
      if (model.transform()) {
        model.cancelTransform();
      } else if (model.cropRect()) {
        model.setCropRect(std::nullopt);
      } else {
        polyPoints_.clear();
        if (modelCalls_.deselect) modelCalls_.deselect(model);
      }
      updateOverlay();
      return true;
    case KeyCode::backspace:
    case KeyCode::forwardDelete:
      if (modelCalls_.clearPixels) modelCalls_.clearPixels(model);
      return true;
    case KeyCode::other:
      break;
  }
  if (event.modifiers.command || event.modifiers.control) return false;
  const std::string& chars = event.characters;
  if (chars == "[") {
    adjustSize(kBracketDown);
  } else if (chars == "]") {
    adjustSize(kBracketUp);
  } else if (chars == "=" || chars == "+") {
    zoomStep(true);
  } else if (chars == "-") {
    zoomStep(false);
  } else if (chars == "0") {
    fit();
  } else if (chars == "1") {
    actualPixels();
  } else if (const std::optional<Tool> tool = toolForKey(chars)) {
    model.setTool(*tool);
  } else {
    return false;
  }
  return true;
}

void CanvasWidget::keyUp(const KeyEvent& event) {
  if (event.code == KeyCode::space && !event.isRepeat) spaceDown_ = false;
}

bool CanvasWidget::takesShortcutKey(const KeyEvent& event) const {
  if (!model_) return false;
  const EventModifiers& keys = event.modifiers;
  if (keys.option || keys.command || keys.control) return false;
  // Shift+Backspace and Shift+Delete belong to the menus.
  if (isDeleteKey(event.code)) return !keys.shift;
  if (isActionKey(event.code)) return true;
  return isViewOrSizeKey(event.characters) || toolForKey(event.characters).has_value();
}

void CanvasWidget::adjustSize(double factor) {
  if (!model_) return;
  LumatelModel& model = *model_;
  const Tool tool = model.tool();
  if (isPaintBrush(tool)) {
    model.updateBrushes([&](LumatelModel::Brushes& brushes) {
      const auto entry = brushes.find(std::string(rawValue(tool)));
      if (entry == brushes.end()) return;
      entry->second.size = DragRules::adjustedSize(entry->second.size, factor, 1, 1000);
    });
  } else if (const std::optional<RetouchKind> kind = retouchKind(tool)) {
    model.updateRetouch([&](LumatelModel::RetouchTable& table) {
      const auto entry = table.find(std::string(rawValue(*kind)));
      if (entry == table.end()) return;
      entry->second.size = DragRules::adjustedSize(entry->second.size, factor, 2, 800);
    });
  } else if (tool == Tool::redEye) {
    model.setRedEyeSize(DragRules::adjustedSize(model.redEyeSize(), factor, 4, 400));
  } else if (tool == Tool::quickSelect) {
    model.setQuickSize(DragRules::adjustedSize(model.quickSize(), factor, 4, 400));
  }
}

void CanvasWidget::scrollWheel(const ScrollEvent& event) {
  if (!session_) return;
  if (event.modifiers.option || event.modifiers.command) {
    if (std::isnan(event.deltaY)) return;
    const double factor = event.deltaY > 0 ? kScrollZoomIn : kScrollZoomOut;
    setZoom(session_->zoom * factor, event.location);
    return;
  }
  if (!std::isfinite(event.deltaX) || !std::isfinite(event.deltaY)) return;
  const double factor = event.precise ? 1 : kNotchPan;
  session_->pan.x += event.deltaX * factor;
  session_->pan.y -= event.deltaY * factor;
  applyViewTransform();
}

void CanvasWidget::magnify(const MagnifyEvent& event) {
  if (!std::isfinite(event.magnification)) return;
  setZoom(zoom() * (1 + event.magnification), event.location);
}

bool CanvasWidget::performDragOperation(const std::vector<std::filesystem::path>& files) {
  if (files.empty() || !model_) return false;
  // Asked anew for each file: the first file dropped on an empty canvas opens and is shown,
  // and the others are placed into it.
  for (const std::filesystem::path& file : files) {
    if (!model_) break;
    if (session_) {
      if (modelCalls_.importAsLayer) modelCalls_.importAsLayer(*model_, file);
    } else if (modelCalls_.open) {
      modelCalls_.open(*model_, file);
    }
  }
  return true;
}

}  // namespace lumatel
