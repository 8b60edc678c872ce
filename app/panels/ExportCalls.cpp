// The export sheet's hand-over to the model's exports.
#include <QPointer>

#include "app/model/LumatelModel.h"
#include "app/panels/ExportSheet.h"

namespace lumatel {

ExportCalls ExportCalls::of(LumatelModel& model) {
  const QPointer<LumatelModel> target(&model);
  return {[target](const PhotoExportOptions& options) {
            if (target) target->exportPicture(options);
          },
          [target] {
            if (target) target->exportPSD();
          }};
}

}  // namespace lumatel
