// The flat export's format, quality and size, with the pixel size it gives, and the two
// exports. The sheet writes nothing: each button closes it and queues the model's export on
// the main queue, which then runs its save panel.
#pragma once

#include <functional>

#include "app/kit/ModelView.h"
#include "app/panels/SheetView.h"
#include "engine/io/PhotoExportOptions.h"

class QLabel;

namespace lumatel {

class ChromeButton;
class LumatelModel;
class SegmentedControl;
class SliderRow;

// The two exports the sheet starts, called on a later turn of the main queue.
struct ExportCalls {
  std::function<void(const PhotoExportOptions&)> exportPicture;
  std::function<void()> exportPSD;

  // The model's own exports.
  static ExportCalls of(LumatelModel& model);
};

class ExportSheet : public SheetView, public ModelSyncing {
  Q_OBJECT

 public:
  explicit ExportSheet(LumatelModel& model, QWidget* parent = nullptr);
  ExportSheet(LumatelModel& model, ExportCalls calls, QWidget* parent = nullptr);

  // "Output: 3000 × 2000 pixels · …", or empty without a picture.
  QString outputText() const;

  const PhotoExportOptions& options() const { return o_; }
  SegmentedControl* formatPicker() const { return format_; }
  SliderRow* qualityRow() const { return quality_; }
  SliderRow* sizeRow() const { return size_; }
  QLabel* outputLine() const { return output_; }
  ChromeButton* exportButton() const { return export_; }
  ChromeButton* psdButton() const { return psd_; }
  ChromeButton* cancelButton() const { return cancel_; }

  void exportPicture();
  void exportPSD();
  void dismiss() override;
  void confirm() override { exportPicture(); }

 protected:
  void syncValues() override;

 private:
  LumatelModel& model_;
  ExportCalls calls_;
  PhotoExportOptions o_{PhotoExportFormat::jpeg};
  SegmentedControl* format_;
  SliderRow* quality_;
  SliderRow* size_;
  QLabel* output_;
  ChromeButton* export_;
  ChromeButton* psd_;
  ChromeButton* cancel_;
};

}  // namespace lumatel
