// The two file operations the start screen and the document tabs ask of the model: the open
// panel, and closing one picture. The open panel stands here until the model offers its own
// (model.openPanel()); closing is the model's close(id).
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

// A tab's close button: the model closes the picture with `id`, asking first when it has unsaved
// changes.
void close(LumatelModel& model, const Uuid& id);

}  // namespace FileCommands
}  // namespace lumatel
