#include "app/window/FileCommands.h"

#include <algorithm>

#include "app/model/LumatelModel.h"

namespace lumatel::FileCommands {

const std::vector<FileType>& openTypes() { return LumatelModel::openTypes(); }

void openPanel(LumatelModel& model) { model.openPanel(); }

void close(LumatelModel& model, const Uuid& id) {
  const LumatelModel::Sessions& sessions = model.sessions();
  const auto found =
      std::find_if(sessions.begin(), sessions.end(),
                   [&](const DocSessionPtr& session) { return session->id() == id; });
  if (found == sessions.end()) return;
  const DocSessionPtr session = *found;
  if (session->isDirty()) {
    const std::shared_ptr<Panels>& panels = model.panels();
    const CloseAnswer answer =
        panels ? panels->askBeforeClosing("Save changes to \u201C" + session->name() + "\u201D?",
                                          "If you don't save, your changes are lost.")
               : CloseAnswer::cancel;
    if (answer == CloseAnswer::cancel) return;
    if (answer == CloseAnswer::save) {
      // Saving is the model's: the picture is shown and stays open with its changes, as after
      // a cancelled save.
      model.setCurrentID(session->id());
      return;
    }
  }
  model.updateSessions([&](LumatelModel::Sessions& open) {
    open.erase(std::remove(open.begin(), open.end(), session), open.end());
  });
  model.setCurrentID(model.sessions().empty() ? std::nullopt
                                              : std::optional(model.sessions().back()->id()));
}

}  // namespace lumatel::FileCommands
