/*
 * Collects the export options in the sheet's own o_ and hands a copy to an export call. The
 * controls are bound to o_ and not to the model, so a change of format or size calls syncNow()
 * itself to bring the quality row and the output line up to date. A change of the model leads to
 * the same sync through watch(). Both exports close the sheet first and then queue their call on
 * the main queue.
 */
#include "app/panels/ExportSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/kit/ChromeButton.h"
#include "app/kit/SegmentedControl.h"
#include "app/kit/SliderRow.h"
#include "app/model/LumatelModel.h"
#include "app/panels/LayerBinding.h"
#include "app/panels/SheetParts.h"
#include "app/panels/SheetTitle.h"
#include "engine/io/PhotoExport.h"
#include "platform/dispatch/DispatchQueues.h"

namespace lumatel {

// Takes the model's own exports; the constructor below does all the building and accepts other
// calls in their place.
ExportSheet::ExportSheet(LumatelModel& model, QWidget* parent)
    : ExportSheet(model, ExportCalls::of(model), parent) {}

ExportSheet::ExportSheet(LumatelModel& model, ExportCalls calls, QWidget* parent)
    : SheetView(parent), ModelSyncing(this), model_(model), calls_(std::move(calls)) {
  setObjectName("exportSheet");
  QVBoxLayout* column = sheetColumn(this, 470);
  column->addWidget(new SheetTitle(QStringLiteral("Export"), "square.and.arrow.up"));

  std::vector<SegmentedControl::Segment> segments;
  for (const PhotoExportFormat format : {PhotoExportFormat::jpeg, PhotoExportFormat::png,
                                         PhotoExportFormat::tiff, PhotoExportFormat::heic}) {
    // The length is passed with the data, so the conversion does not depend on a terminating null.
    const QString name = QString::fromUtf8(displayName(format).data(),
                                           static_cast<qsizetype>(displayName(format).size()));
    segments.push_back({.text = name, .value = static_cast<int>(format)});
  }
  auto* formatRow = new QHBoxLayout;
  formatRow->addWidget(sheetNote(QStringLiteral("Format"), 12, FontWeight::regular, &Look::text));
  format_ = new SegmentedControl({.segments = std::move(segments),
                                  .value = {[this] { return static_cast<int>(o_.format); },
                                            [this](const int& v) {
                                              o_.format = static_cast<PhotoExportFormat>(v);
                                              // The model sends no signal for a change in o_, and
                                              // the format decides both the quality row and the
                                              // transparency wording.
                                              syncNow();
                                            }}});
  format_->setObjectName("format");
  formatRow->addWidget(format_, 1);
  column->addLayout(formatRow);

  // This binding goes straight to the field and, unlike format and size, triggers no sync.
  const Binding<double> quality = Binding<double>::to(o_.quality);
  quality_ = new SliderRow({.label = QStringLiteral("Quality"),
                            .value = scaled(quality, 100),
                            .range = {5, 100},
                            .suffix = QStringLiteral("%")});
  quality_->setObjectName("quality");
  column->addWidget(quality_);
  // The slider shows a percentage and stores a factor: 50 is written as 0.5, and the range of 5 to
  // 200 keeps what it writes between 0.05 and 2.
  size_ = new SliderRow({.label = QStringLiteral("Size"),
                         .value = {[this] { return o_.scale * 100; },
                                   [this](const double& v) {
                                     o_.scale = v / 100;
                                     syncNow();
                                   }},
                         .range = {5, 200},
                         .suffix = QStringLiteral("%")});
  size_->setObjectName("size");
  column->addWidget(size_);

  output_ = sheetNote(QString(), 12, FontWeight::semibold, &Look::dim);
  output_->setObjectName("output");
  column->addWidget(output_);
  column->addWidget(sheetNote(QStringLiteral("To keep layers, use File \u25b8 Save (Qaro document) "
                                             "or Export Layered PSD."),
                              11, FontWeight::regular, &Look::dim));

  auto* buttons = new QHBoxLayout;
  psd_ =
      addSheetButton(buttons, QStringLiteral("Layered PSD\u2026"), false, [this] { exportPSD(); });
  buttons->addStretch(1);
  cancel_ = addSheetButton(buttons, QStringLiteral("Cancel"), false, [this] { dismiss(); });
  export_ =
      addSheetButton(buttons, QStringLiteral("Export\u2026"), true, [this] { exportPicture(); });
  column->addLayout(buttons);
  watch(&model, &LumatelModel::changed);
  syncNow();
}

QString ExportSheet::outputText() const {
  const auto document = model_.doc();
  if (!document) return {};
  const PhotoExport::OutputSize size = PhotoExport::outputSize(*document, o_);
  return QStringLiteral("Output: %1 \u00d7 %2 pixels").arg(size.width).arg(size.height) +
         (keepsTransparency(o_.format) ? QStringLiteral(" \u00b7 keeps transparency")
                                       : QStringLiteral(" \u00b7 transparent areas become white"));
}

void ExportSheet::syncValues() {
  ModelSyncing::syncValues();
  // Hiding the row leaves o_.quality alone, so the earlier value is back when a format with a
  // quality is chosen again.
  quality_->setVisible(hasQuality(o_.format));
  const QString output = outputText();
  // The text is empty when there is no document, and the line is then hidden instead of leaving a
  // blank gap.
  output_->setVisible(!output.isEmpty());
  if (output_->text() != output) output_->setText(output);
  format_->update();
}

// The queued function carries its own copies of the call and the options and no pointer to the
// sheet, so it can run after the sheet is gone. The test is needed because calling an empty
// std::function throws.
void ExportSheet::exportPicture() {
  const PhotoExportOptions options = o_;
  model_.setSheet(std::nullopt);
  mainQueueAsync([call = calls_.exportPicture, options] {
    if (call) call(options);
  });
}

// The call takes no options: the format, quality and size chosen here have no bearing on the
// layered file.
void ExportSheet::exportPSD() {
  model_.setSheet(std::nullopt);
  mainQueueAsync([call = calls_.exportPSD] {
    if (call) call();
  });
}

// Closes without queuing an export.
void ExportSheet::dismiss() { model_.setSheet(std::nullopt); }

}  // namespace lumatel
