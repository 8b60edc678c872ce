/*
 * Forwards each call straight to the model; these functions hold no state and add no checks.
 */
#include "app/window/FileCommands.h"

#include "app/model/LumatelModel.h"

namespace lumatel::FileCommands {

const std::vector<FileType>& openTypes() { return LumatelModel::openTypes(); }

void openPanel(LumatelModel& model) { model.openPanel(); }

void close(LumatelModel& model, const Uuid& id) { model.close(id); }

}  // namespace lumatel::FileCommands
