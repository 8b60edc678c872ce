// Taking pictures out of the application: saving as a native document, exporting as a layered
// PSD or a flat picture, closing with the save question, and the check before quitting.
#include <algorithm>

#include "app/model/LumatelModel.h"
#include "app/model/RecentDocuments.h"
#include "app/model/Recovery.h"
#include "engine/io/AtomicFileSink.h"
#include "engine/io/LumatelFile.h"
#include "engine/io/LumatelPSDWriter.h"
#include "engine/io/PhotoExport.h"
#include "platform/foundation/AtomicFile.h"

namespace lumatel {

namespace {

constexpr const char* kSaveMessage =
    "Saves every layer, mask and setting (Lumatel document). Use Export for JPEG, PNG, TIFF, "
    "HEIC or PSD.";
constexpr const char* kPSDMessage =
    "Layered Photoshop PSD: layers, masks, groups, blend modes and opacity are kept.";
constexpr const char* kCloseInformative = "If you don't save, your changes are lost.";

// The picture as last committed. While a preview or a transform is drawn into the live tree, or
// the canvas is in the middle of a drag, that is a document made of the state at the history
// cursor (its tiles are shared, nothing is copied); otherwise the live document itself.
std::shared_ptr<const LumatelDocument> committedDocument(const LumatelModel& model,
                                                         std::shared_ptr<LumatelDocument> live) {
  const std::shared_ptr<CanvasView> view = model.canvas();
  if (!model.preview() && !model.transform() && !(view && view->isBusy())) return live;
  const LumatelDocument::State& state =
      live->history().at(static_cast<std::size_t>(live->cursor())).state;
  return std::make_shared<const LumatelDocument>(state.grid.width(), state.grid.height(), state.dpi,
                                                 state.layers, state.active);
}

std::string fileName(const std::filesystem::path& file) { return file.filename().string(); }

}  // namespace

bool LumatelModel::succeeded(const std::string& alertTitle, const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (...) {
    show(alertTitle, failureText(std::current_exception()));
    return false;
  }
}

void LumatelModel::save(bool as) {
  const DocSessionPtr session = current();
  if (!session) return;
  if (!as && session->fileURL) {
    write(*session, *session->fileURL);
    return;
  }
  const std::optional<std::filesystem::path> file =
      panels_ ? panels_->savePanel(SavePanelRequest{
                    .type = {std::string(LumatelFile::formatName),
                             {std::string(LumatelFile::fileExtension)}},
                    .proposedName = session->name() + "." + std::string(LumatelFile::fileExtension),
                    .message = kSaveMessage})
              : std::nullopt;
  if (file) write(*session, *file);
}

bool LumatelModel::write(DocSession& session, const std::filesystem::path& file) {
  const std::shared_ptr<LumatelDocument> document = session.doc();
  // The snapshot is of the history cursor, so the count that matches it is read with it.
  std::int64_t written = 0;
  const bool ok = succeeded("Couldn't save", [&] {
    const LumatelFile::Snapshot snapshot = LumatelFile::snapshot(*document, true);
    written = document->changeCount();
    AtomicFileSink sink(file);
    LumatelFile::encode(snapshot, sink);
    sink.commit();
  });
  if (!ok) return false;

  session.fileURL = file;
  session.setName(file.stem().string());
  session.savedChange = written;
  Recovery::discard(session.id(), false);
  RecentDocuments::note(file);
  setStatus("Saved " + fileName(file));
  incrementTick();
  return true;
}

void LumatelModel::exportPSD() {
  const DocSessionPtr session = current();
  if (!session) return;
  const std::optional<std::filesystem::path> file =
      panels_ ? panels_->savePanel(SavePanelRequest{.type = {"Photoshop document", {"psd"}},
                                                    .proposedName = session->name() + ".psd",
                                                    .message = kPSDMessage})
              : std::nullopt;
  if (!file) return;
  const std::shared_ptr<const LumatelDocument> document = committedDocument(*this, session->doc());
  const bool ok = succeeded("Couldn't export the PSD", [&] {
    AtomicFileSink sink(*file);
    LumatelPSD::write(*document, sink);
    sink.commit();
  });
  if (ok) setStatus("Exported " + fileName(*file));
}

void LumatelModel::exportPicture(const PhotoExportOptions& options) {
  const DocSessionPtr session = current();
  if (!session) return;
  const std::string extension(fileExtension(options.format));
  const std::optional<std::filesystem::path> file =
      panels_ ? panels_->savePanel(SavePanelRequest{
                    .type = {std::string(displayName(options.format)) + " picture", {extension}},
                    .proposedName = session->name() + "." + extension,
                    .message = {}})
              : std::nullopt;
  if (!file) return;
  const std::shared_ptr<const LumatelDocument> document = committedDocument(*this, session->doc());
  const bool ok = succeeded("Couldn't export", [&] {
    // A flat picture's encoder hands over its bytes whole; they are written in one piece.
    const std::vector<std::uint8_t> bytes = PhotoExport::data(*document, options);
    writeAtomically(*file, bytes);
  });
  if (!ok) return;
  const PhotoExport::OutputSize size = PhotoExport::outputSize(*document, options);
  setStatus("Exported " + fileName(*file) + " (" + std::to_string(size.width) + " \u00D7 " +
            std::to_string(size.height) + " px)");
}

void LumatelModel::close(std::optional<Uuid> id) {
  if (!id) id = currentID_;
  if (!id) return;
  const auto found =
      std::find_if(sessions_.begin(), sessions_.end(),
                   [&](const DocSessionPtr& session) { return session->id() == *id; });
  if (found == sessions_.end()) return;
  const DocSessionPtr target = *found;

  if (target->isDirty()) {
    const CloseAnswer answer =
        panels_ ? panels_->askBeforeClosing("Save changes to \u201C" + target->name() + "\u201D?",
                                            kCloseInformative)
                : CloseAnswer::cancel;
    if (answer == CloseAnswer::cancel) return;
    if (answer == CloseAnswer::save) {
      setCurrentID(target->id());
      save(false);
      if (target->isDirty()) return;
    }
  }

  // A preview or transform running on the picture goes with it, so that nothing live is left
  // pointing at a document no tab shows.
  if (currentID_ == target->id()) cancelLive();
  Recovery::discard(target->id(), false);
  updateSessions([&](Sessions& open) {
    std::erase_if(open, [&](const DocSessionPtr& session) { return session->id() == *id; });
  });
  setCurrentID(sessions_.empty() ? std::nullopt : std::optional(sessions_.back()->id()));
}

bool LumatelModel::shouldQuit() {
  const Sessions asked = sessions_;
  for (const DocSessionPtr& session : asked) {
    if (!session->isDirty()) continue;
    setCurrentID(session->id());
    close(session->id());
    const bool stillOpen =
        std::any_of(sessions_.begin(), sessions_.end(),
                    [&](const DocSessionPtr& open) { return open->id() == session->id(); });
    if (stillOpen) return false;
  }
  return true;
}

}  // namespace lumatel
