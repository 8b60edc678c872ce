// The two file operations the start screen and the document tabs ask of the model: the open
// panel, and closing one picture. Opening is the model's own (model.openPanel()); closing
// stands here until the model offers it (model.close(id)).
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

// A tab's close button: closes the picture with `id` (nothing when none has it). A picture with
// unsaved changes is asked about first: Cancel keeps it, Don't Save closes it, and Save shows it
// and keeps it open, as a save that did not happen would (saving is the model's). The last
// remaining picture becomes current, whichever one closed.
void close(LumatelModel& model, const Uuid& id);

}  // namespace FileCommands
}  // namespace lumatel
