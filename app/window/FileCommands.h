// The two file operations the start screen and the document tabs ask of the model: the open
// panel, and closing one picture. The model does not offer them yet; they stand here, in one
// place, so that each becomes a single call of the model's own operation when it has them
// (model.openPanel() and model.close(id)).
#pragma once

#include <vector>

#include "app/model/Panels.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

class LumatelModel;

namespace FileCommands {

// The message of the open panel.
inline constexpr const char* kOpenMessage = "Open pictures, Photoshop PSDs or Lumatel documents";

// What the open panel offers: pictures, Photoshop documents and our own documents.
const std::vector<FileType>& openTypes();

// "Open…": asks the model's panels for the files to open, several at once. Opening the chosen
// files is the model's: until it can, they stay unopened.
void openPanel(LumatelModel& model);

// A tab's close button: closes the picture with `id` (nothing when none has it). A picture with
// unsaved changes is asked about first: Cancel keeps it, Don't Save closes it, and Save shows it
// and keeps it open, as a save that did not happen would (saving is the model's). The last
// remaining picture becomes current, whichever one closed.
void close(LumatelModel& model, const Uuid& id);

}  // namespace FileCommands
}  // namespace lumatel
