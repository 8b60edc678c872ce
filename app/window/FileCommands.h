// The two file operations the start screen and the document tabs ask of the model: the open
// panel and closing one picture, both the model's own (model.openPanel() and model.close(id)).
#pragma once

#include <vector>

#include "app/model/Panels.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

class LumatelModel;

namespace FileCommands {

// What the open panel offers: the model's open types.
const std::vector<FileType>& openTypes();

// "Open…": asks the model's panels for the files to open, several at once, and opens each.
void openPanel(LumatelModel& model);

// A tab's close button: the model closes the picture with `id`, asking first when it has unsaved
// changes.
void close(LumatelModel& model, const Uuid& id);

}  // namespace FileCommands
}  // namespace lumatel
