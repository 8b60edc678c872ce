// The command funnel: every undoable edit of the current picture runs here, is recorded as a
// named history step, redrawn and announced.
#include <QDebug>
#include <cctype>
#include <new>

#include "app/model/LumatelModel.h"

namespace lumatel {

namespace {

constexpr const char* kOutOfMemory =
    "There is not enough memory to finish this. The picture was left as it was before.";
constexpr const char* kUnexpectedFailure =
    "Something went wrong while doing this. The picture was left as it was before.";

std::string lowerCased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string LumatelModel::failureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const LumatelError& error) {
    return error.what();
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (const std::exception& error) {
    qWarning("Lumatel: unexpected failure: %s", error.what());
  } catch (...) {
    qWarning("Lumatel: unexpected failure");
  }
  return kUnexpectedFailure;
}

bool LumatelModel::guarded(const std::string& step, LumatelDocument& doc,
                           const std::function<void()>& work) {
  std::exception_ptr failure;
  try {
    work();
    return true;
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  // Whatever the work changed before it failed goes; the last committed state is shown again.
  doc.revertToLastCommit();
  show(step, failureText(failure));
  return false;
}

void LumatelModel::refreshAndTick() {
  if (const auto view = canvas()) view->refresh();
  incrementTick();
}

bool LumatelModel::act(const std::string& name, const std::optional<std::string>& coalesce,
                       const DocumentEdit& body) {
  return actOn(current(), name, coalesce, body);
}

bool LumatelModel::actOn(const DocSessionPtr& session, const std::string& name,
                         const std::optional<std::string>& coalesce, const DocumentEdit& body) {
  if (!session) return false;
  // Held for the whole run, so a body that closes the picture cannot pull it away.
  const std::shared_ptr<LumatelDocument> document = session->doc();
  bool changed = false;
  const bool finished = guarded(name, *document, [&] {
    changed = body(*document);
    if (!changed) return;
    if (coalesce) {
      document->commit(name, *coalesce);
    } else {
      document->commit(name);
    }
  });
  refreshAndTick();
  return finished && changed;
}

void LumatelModel::setLayer(const Uuid& id, const std::string& name, bool coalesce,
                            const LayerEdit& change) {
  const DocSessionPtr session = current();
  if (!session) return;
  const std::shared_ptr<LumatelDocument> document = session->doc();
  guarded(name, *document, [&] {
    // Whether a layer had the id does not matter: the step is committed either way.
    document->update(id, false, change);
    // Opacity, blend mode, visibility or a specification can change every pixel.
    document->markAllDirty();
    if (coalesce) {
      document->commit(name, name + id.string());
    } else {
      document->commit(name);
    }
  });
  refreshAndTick();
}

std::optional<PixelTarget> LumatelModel::pixelTarget(bool quiet) {
  const std::shared_ptr<LumatelDocument> document = doc();
  if (!document || !document->activeID()) return std::nullopt;
  const std::optional<IndexPath> path = document->path(*document->activeID());
  if (!path) return std::nullopt;
  const LumatelLayer& layer = document->layer(*path);
  if (layer.isLocked) {
    if (!quiet) {
      setStatus("\u201C" + layer.name +
                "\u201D is locked. Unlock it in the Layers panel to change it.");
    }
    return std::nullopt;
  }
  if (editMask_ && layer.hasMask()) return PixelTarget{layer.id, true};
  if (layer.kind == LumatelLayerKind::pixel) return PixelTarget{layer.id, false};
  if (!quiet) {
    setStatus("\u201C" + layer.name + "\u201D is a " + lowerCased(displayName(layer.kind)) +
              ". Choose a pixel layer, edit its mask, or use Layer \u2192 Rasterize.");
  }
  return std::nullopt;
}

void LumatelModel::refresh(bool all) {
  if (all) {
    if (const auto document = doc()) document->markAllDirty();
  }
  refreshAndTick();
}

void LumatelModel::show(const std::string& title, const std::string& message) {
  setAlert(AlertInfo(title, message));
}

}  // namespace lumatel
