// The selection operations: the whole canvas, none, the inverse, a mask from a tool or a
// refinement combined by the selection mode, a layer's shape or mask, and the subject and the
// sky found away from the main thread.
#include <QPointer>
#include <algorithm>
#include <cctype>

#include "app/model/LumatelModel.h"
#include "engine/tools/SelectionTools.h"
#include "engine/tools/SmartSelection.h"
#include "platform/dispatch/DispatchQueues.h"

namespace lumatel {

namespace {

// "Selection: " and the kind with the first letter of each word in capitals.
std::string refineStep(const std::string& kind) {
  // "feather" becomes "Selection: Feather", and "soft edge" would become "Selection: Soft Edge".
  std::string name = kind;
  bool wordStart = true;
  for (char& c : name) {
    // The character functions are undefined for negative values, which a plain char can hold,
    // hence the unsigned copy.
    const auto u = static_cast<unsigned char>(c);
    if (wordStart && std::isalpha(u)) c = static_cast<char>(std::toupper(u));
    // Only white space starts a new word: in "two-step" the s stays small.
    wordStart = std::isspace(u) != 0;
  }
  return "Selection: " + name;
}

}  // namespace

// Pixels of the canvas area rect, from the active layer alone or from the whole picture. Copying
// and the selection tools' source both come through here.
RGBABuffer LumatelModel::sourcePixels(const LumatelDocument& document, bool merged,
                                      const IRect& rect) {
  if (!merged) {
    const std::optional<LumatelLayer> layer = document.activeLayer();
    // A group, an adjustment or no active layer at all falls through to the flattened picture,
    // even when merged is false.
    if (layer && layer->kind == LumatelLayerKind::pixel && layer->pixels) {
      return layer->pixels->region(rect);
    }
  }
  RGBABuffer whole = document.flattened();
  // A request for the full canvas returns the rendering itself and spares a second copy of the
  // pixels.
  if (rect == IRect{0, 0, whole.width(), whole.height()}) return whole;
  return whole.cropped(rect);
}

// Combines a mask of one byte per canvas pixel with the present selection by op. The answer is
// true in every case, so an edit body can return it as its own result.
bool LumatelModel::replaceSelection(LumatelDocument& document, std::span<const std::uint8_t> mask,
                                    SelectionOp op) {
  document.setSelection(SelectionTools::selection(mask, document.width(), document.height(), op,
                                                  document.selection()));
  return true;
}

void LumatelModel::selectAll() {
  act("Select All", [](LumatelDocument& document) {
    document.selectAll();
    return true;
  });
}

void LumatelModel::deselect() {
  act("Deselect", [](LumatelDocument& document) {
    // Without a selection there is nothing to drop, and no step is made.
    if (!document.selection()) return false;
    document.deselect();
    return true;
  });
}

void LumatelModel::invertSelection() {
  act("Invert Selection", [](LumatelDocument& document) {
    if (!document.selection()) return false;
    document.invertSelection();
    return true;
  });
}

// The mask is only a view: its bytes must outlive the call. Without an op the current selection
// mode decides.
void LumatelModel::setSelection(std::span<const std::uint8_t> mask, const std::string& name,
                                std::optional<SelectionOp> op) {
  act(name, [&](LumatelDocument& document) {
    return replaceSelection(document, mask, op.value_or(selectionMode_));
  });
}

void LumatelModel::refineSelection(const std::string& kind, double amount) {
  const auto document = doc();
  if (!document || !document->selection()) return;
  const int w = document->width();
  const int h = document->height();
  const SelectionMask mask = SelectionTools::maskArray(*document->selection());
  // Worked out before the step, so a refinement that fails commits nothing.
  std::optional<SelectionMask> refined;
  // Named outside the try block because the failure message uses it as its title.
  const std::string step = refineStep(kind);
  try {
    if (kind == "feather") {
      refined = SelectionTools::feather(mask, w, h, amount);
    } else if (kind == "grow") {
      refined = SelectionTools::grow(mask, w, h, amount);
    } else if (kind == "shrink") {
      // Shrinking is growing by a negative amount: 5 is passed on as -5.
      refined = SelectionTools::grow(mask, w, h, -amount);
    } else if (kind == "smooth") {
      refined = SelectionTools::smooth(mask, w, h, amount);
    } else {
      // Any kind not named above ends up here, not just "border".
      refined = SelectionTools::border(mask, w, h, amount);
    }
  } catch (const std::exception&) {
    show(step, failureText(std::current_exception()));
    return;
  }
  // Each branch above either filled refined or threw and returned, so it holds a value here. It
  // replaces the selection whatever the mode, because it was worked out from that selection:
  // adding a shrunken mask to the old one would show no change.
  act(step, [&](LumatelDocument& picture) {
    return replaceSelection(picture, *refined, SelectionOp::replace);
  });
}

// The full canvas, so that pixel positions match those of a selection mask; empty only when no
// picture is open.
std::optional<RGBABuffer> LumatelModel::selectionSource() const {
  const auto document = doc();
  if (!document) return std::nullopt;
  return sourcePixels(*document, sampleAllLayers_,
                      IRect{0, 0, document->width(), document->height()});
}

void LumatelModel::selectLayerShape() {
  act("Select Layer Shape", [](LumatelDocument& document) {
    if (!document.activeID()) return false;
    document.selectLayerShape(*document.activeID());
    return true;
  });
}

void LumatelModel::selectMaskArea() {
  act("Select Mask", [](LumatelDocument& document) {
    const std::optional<LumatelLayer> layer = document.activeLayer();
    // The mask is checked first, so a layer without one makes no step.
    if (!layer || !layer->hasMask()) return false;
    document.selectMask(layer->id);
    return true;
  });
}

// A live pointer is not enough: something else may still hold a session that has left the list, so
// it must also be found among the open ones.
DocSessionPtr LumatelModel::openSession(const std::weak_ptr<DocSession>& session) const {
  const DocSessionPtr held = session.lock();
  if (!held || std::find(sessions_.begin(), sessions_.end(), held) == sessions_.end()) {
    return nullptr;
  }
  return held;
}

// Runs in three stages: the picture is flattened here, find works on it in a background queue, and
// found gets the mask back on the main queue. found is called only if the session is still open
// and its size unchanged.
void LumatelModel::findMask(const std::string& busy, const std::string& title, MaskFinder find,
                            FoundMask found) {
  const DocSessionPtr session = current();
  if (!session) return;
  // From here on, each way out has to clear the busy notice again.
  setBusy(busy);
  const LumatelDocument& document = *session->doc();
  const int width = document.width();
  const int height = document.height();
  std::shared_ptr<const RGBABuffer> picture;
  try {
    picture = std::make_shared<const RGBABuffer>(document.flattened());
  } catch (const std::exception&) {
    setBusy(std::nullopt);
    show(title, failureText(std::current_exception()));
    return;
  }
  // The background work reads its own rendering of the picture and nothing else; what it found
  // goes back to the session that asked, never to whichever picture is current by then.
  const QPointer<LumatelModel> model(this);
  // Held weakly, so a long search does not keep a closed picture in memory.
  const std::weak_ptr<DocSession> asked = session;
  globalQueueAsync([model, asked, picture, width, height, title, find = std::move(find),
                    found = std::move(found)] {
    // Shared, so handing the closure to the main queue copies a pointer and not the mask.
    auto mask = std::make_shared<std::vector<std::uint8_t>>();
    std::exception_ptr failure;
    try {
      *mask = find(*picture);
    } catch (...) {
      // Kept and carried over, since the message has to be shown from the main queue.
      failure = std::current_exception();
    }
    mainQueueAsync([model, asked, mask, failure, width, height, title, found] {
      // The QPointer turns null if the model was destroyed during the search.
      if (!model) return;
      // Cleared before the session is looked up, or closing the picture during the search would
      // leave the notice standing.
      model->setBusy(std::nullopt);
      const DocSessionPtr session = model->openSession(asked);
      if (!session) return;
      if (failure) {
        model->show(title, failureText(failure));
        return;
      }
      const LumatelDocument& document = *session->doc();
      // The mask fits only the size it was made for. A 4000 x 3000 picture needs 12,000,000 bytes;
      // if it was cropped meanwhile, the result is dropped without a message. The cast comes
      // before the product, which is therefore not computed in int.
      const bool sameSize = document.width() == width && document.height() == height &&
                            mask->size() == static_cast<std::size_t>(width) * height;
      if (sameSize) found(*model, session, std::move(*mask));
    });
  });
}

void LumatelModel::selectSubject() {
  findMask("Finding the subject\u2026", "Select Subject", SelectionTools::subjectMask,
           [](LumatelModel& model, const DocSessionPtr& session, SelectionMask mask) {
             const bool committed =
                 model.actOn(session, "Select Subject", std::nullopt, [&](LumatelDocument& d) {
                   // The mode is read when the result arrives, so a change made during the search
                   // counts.
                   return replaceSelection(d, mask, model.selectionMode());
                 });
             if (committed)
               model.setStatus("Subject selected (on-device vision, on this computer).");
           });
}

void LumatelModel::selectSky() {
  findMask("Finding the sky\u2026", "Select Sky", SelectionTools::skyMask,
           [](LumatelModel& model, const DocSessionPtr& session, SelectionMask mask) {
             // A pixel counts as sky from 128 of 255, about half covered. One such pixel is enough
             // to go on; a mask that peaks at 127 gives the message and leaves the selection as it
             // was.
             if (std::none_of(mask.begin(), mask.end(), [](std::uint8_t v) { return v >= 128; })) {
               model.show("Select Sky",
                          "No sky was found along the top of this picture. Try the Magic Wand on "
                          "the sky instead.");
               return;
             }
             // Committed to the session that asked, which need not be the current one by now.
             const bool committed =
                 model.actOn(session, "Select Sky", std::nullopt, [&](LumatelDocument& d) {
                   return replaceSelection(d, mask, model.selectionMode());
                 });
             if (committed) {
               model.setStatus("Sky selected. Refine with Select \u2192 Grow / Feather if needed.");
             }
           });
}

}  // namespace lumatel
