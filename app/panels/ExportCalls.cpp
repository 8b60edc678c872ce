// The export sheet's hand-over to the model's exports.
#include "app/model/LumatelModel.h"
#include "app/panels/ExportSheet.h"

namespace lumatel {

ExportCalls ExportCalls::of(LumatelModel& model) {
  // The flat and layered exports of the model land with the save and export operations;
  // until then the buttons close the sheet and the queued calls do nothing.
  (void)model;
  return {};
}

}  // namespace lumatel
