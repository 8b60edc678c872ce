// Fill and clear of the selected area, and pictures to and from the pasteboard: copy writes a
// PNG with where it stood, paste places what it reads as a new layer.
#include <algorithm>

#include "app/model/LumatelModel.h"
#include "engine/io/ImageExport.h"
#include "engine/io/ImageImport.h"
#include "platform/dispatch/ParallelBands.h"
#include "platform/pasteboard/SystemPasteboard.h"

namespace lumatel {

namespace {

constexpr const char* kNothingToPaste = "Nothing to paste.";

// Each byte of the cut-out weighed by the selection's coverage of its canvas pixel:
// (v x m + 127) / 255 in integers; fully selected pixels stay as they are.
void weighBySelection(RGBABuffer& piece, const Selection& selection, const IRect& rect) {
  forEachBand(0, piece.height(), 64, [&](int begin, int end) {
    for (int row = begin; row < end; ++row) {
      std::uint8_t* pixel = piece.row(row);
      const std::int64_t y = rect.y + row;
      for (int column = 0; column < piece.width(); ++column, pixel += 4) {
        const unsigned m = selection.value(rect.x + column, y);
        if (m == 255) continue;
        for (int k = 0; k < 4; ++k)
          pixel[k] = static_cast<std::uint8_t>((pixel[k] * m + 127) / 255);
      }
    }
  });
}

}  // namespace

Pasteboard& LumatelModel::pasteboard() {
  if (!pasteboard_) pasteboard_ = std::make_shared<SystemPasteboard>();
  return *pasteboard_;
}

void LumatelModel::fillSelection(bool secondaryColor) {
  const std::optional<PixelTarget> target = pixelTarget(false);
  if (!target) return;
  act("Fill", [&](LumatelDocument& document) {
    document.fill(target->layer, target->isMask, secondaryColor ? secondary_ : primary_, 1.0);
    return true;
  });
}

void LumatelModel::clearPixels() {
  const std::optional<PixelTarget> target = pixelTarget(false);
  if (!target) return;
  act("Clear", [&](LumatelDocument& document) {
    document.clear(target->layer, target->isMask);
    return true;
  });
}

void LumatelModel::copy(bool merged) {
  const auto document = doc();
  if (!document) return;
  const SelectionPtr selection = document->selection();
  const IRect rect =
      selection ? selection->bounds() : IRect{0, 0, document->width(), document->height()};
  std::optional<std::vector<std::uint8_t>> png;
  try {
    RGBABuffer piece = sourcePixels(*document, merged, rect);
    if (selection) weighBySelection(piece, *selection, rect);
    // Encoded straight from the cut-out's bytes, which outlive the image, without a copy.
    png = ImageExport::pngData(
        Image::overRGBA8Premultiplied(piece.data(), piece.width(), piece.height(),
                                      static_cast<std::size_t>(piece.width()) * 4, nullptr),
        72);
  } catch (const std::exception&) {
    // Nothing that could be encoded: the pasteboard keeps what it holds.
    return;
  }
  if (!png) return;
  Pasteboard& board = pasteboard();
  board.clear();
  board.setData(PasteboardType::png, *png);
  board.setText(PasteboardType::origin, PasteOrigin::text({rect.x, rect.y}));
  setStatus("Copied " + std::to_string(rect.w) + " \u00D7 " + std::to_string(rect.h) + " px");
}

void LumatelModel::cut() {
  copy(false);
  clearPixels();
}

void LumatelModel::paste() {
  if (!doc()) return;
  const Pasteboard& board = pasteboard();
  std::optional<Pasteboard::Bytes> data = board.data(PasteboardType::png);
  if (!data || data->empty()) data = board.data(PasteboardType::tiff);
  // The decoder refuses a picture over its largest side from the header, before decoding.
  std::optional<ImportedPicture> picture;
  try {
    if (data && !data->empty()) picture = ImageImport::decode(*data);
  } catch (const std::exception&) {
    picture.reset();
  }
  if (!picture) {
    setStatus(kNothingToPaste);
    return;
  }
  std::optional<PixelPoint> origin;
  if (const std::optional<std::string> text = board.text(PasteboardType::origin)) {
    origin = PasteOrigin::parse(*text);
  }
  placeBuffer(picture->buffer, "Pasted", origin);
}

}  // namespace lumatel
