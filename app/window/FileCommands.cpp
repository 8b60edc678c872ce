#include "app/window/FileCommands.h"

#include "app/model/LumatelModel.h"

namespace lumatel::FileCommands {

const std::vector<FileType>& openTypes() {
  static const std::vector<FileType> types{
      {"Pictures", {"jpg", "jpeg", "png", "tif", "tiff", "heic", "heif"}},
      {"Photoshop documents", {"psd"}},
      {"Lumatel documents", {"lumatel"}},
  };
  return types;
}

void openPanel(LumatelModel& model) {
  const std::shared_ptr<Panels>& panels = model.panels();
  if (!panels) return;  // without panels, every panel reads as cancelled
  panels->openPanel(
      OpenPanelRequest{.types = openTypes(), .message = kOpenMessage, .multipleFiles = true});
}

void close(LumatelModel& model, const Uuid& id) { model.close(id); }

}  // namespace lumatel::FileCommands
