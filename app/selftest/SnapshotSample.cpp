// The poster the screenshots show: a photo under two adjustments, a vignette fill and a group
// of titles with a badge, with a history of named steps and a snapshot.
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "app/selftest/ScreenSnapshots.h"
#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestSwitches.h"
#include "engine/core/AdjustmentSpec.h"
#include "engine/document/FillSpec.h"
#include "engine/document/LumatelLayer.h"
#include "engine/document/ShapeSpec.h"
#include "engine/document/TextSpec.h"
#include "platform/foundation/Uuid.h"

namespace lumatel::ScreenSnapshots {
namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

// A QImage over the buffer's own bytes (premultiplied RGBA in memory order).
QImage imageOver(RGBABuffer& buffer) {
  return QImage(buffer.data(), buffer.width(), buffer.height(), buffer.width() * 4,
                QImage::Format_RGBA8888_Premultiplied);
}
QImage imageOver(const RGBABuffer& buffer) {
  return QImage(buffer.data(), buffer.width(), buffer.height(), buffer.width() * 4,
                QImage::Format_RGBA8888_Premultiplied);
}

TextSpec textSpec(const std::string& text, const std::string& family, double size, bool bold,
                  const RGBA& color, double x, double y) {
  TextSpec spec(text);
  spec.fontFamily = family;
  spec.size = size;
  spec.bold = bold;
  spec.color = color;
  spec.x = x;
  spec.y = y;
  return spec;
}

LumatelLayer textLayer(const std::string& name, TextSpec spec) {
  LumatelLayer layer(Uuid::random(), name, LumatelLayerKind::text);
  layer.text = std::move(spec);
  return layer;
}

LumatelLayer titles() {
  TextSpec titleSpec = textSpec("VELTMOOR", "Avenir Next", 120, true, RGBA(1, 1, 1, 1), 90, 70);
  titleSpec.tracking = 6;
  LumatelLayer title = textLayer("VELTMOOR", titleSpec);
  title.effects.shadowOn = true;
  title.effects.shadowDistance = 10;
  title.effects.shadowBlur = 14;

  LumatelLayer subtitle =
      textLayer("Subtitle", textSpec("Sarnell National Monument", "Avenir Next", 54, false,
                                     RGBA(1, 0.92, 0.75, 1), 96, 210));

  LumatelLayer badge(Uuid::random(), "Badge", LumatelLayerKind::shape);
  ShapeSpec pill(ShapeKind::roundedRectangle);
  pill.x = 80;
  pill.y = 840;
  pill.w = 470;
  pill.h = 90;
  pill.cornerRadius = 45;
  pill.sides = 6;
  pill.fillEnabled = true;
  pill.fillColor = RGBA(0.1, 0.35, 0.85, 0.85);
  pill.strokeEnabled = false;
  pill.strokeColor = RGBA(1, 1, 1, 1);
  pill.strokeWidth = 4;
  pill.rotation = 0;
  badge.shape = pill;
  badge.effects.strokeOn = true;
  badge.effects.strokeColor = RGBA(1, 1, 1, 1);
  badge.effects.strokeWidth = 3;

  LumatelLayer badgeText = textLayer(
      "Badge text", textSpec("Lumatel", "Helvetica Neue", 44, true, RGBA(1, 1, 1, 1), 118, 860));

  LumatelLayer group(Uuid::random(), "Titles", LumatelLayerKind::group);
  group.children = {std::move(title), std::move(subtitle), std::move(badge), std::move(badgeText)};
  return group;
}

LumatelLayer vignette() {
  LumatelLayer layer(Uuid::random(), "Vignette", LumatelLayerKind::fill);
  FillSpec spec(FillKind::radialGradient);
  spec.color1 = RGBA(0, 0, 0, 0);
  spec.color2 = RGBA(0, 0, 0, 0.55);
  spec.angle = 90;
  spec.centerX = 0.5;
  spec.centerY = 0.5;
  spec.radius = 0.75;
  spec.pattern = PatternKind::checker;
  spec.scale = 32;
  spec.reverse = false;
  layer.fill = spec;
  layer.blendMode = BlendMode::multiply;
  return layer;
}

// Adds an adjustment above the active layer and edits its settings.
void addAdjustment(LumatelDocument& doc, AdjustmentType type,
                   const std::function<void(AdjustmentSpec&)>& edit) {
  const Uuid id = doc.addAdjustment(type);
  doc.update(id, true, [&](LumatelLayer& layer) {
    if (layer.adjustment) edit(*layer.adjustment);
  });
}

}  // namespace

RGBABuffer posterBase(const std::optional<RGBABuffer>& sky) {
  if (!sky || sky->width() < 1 || sky->height() < 1) {
    return LumatelSelfTest::texture(kWidth, kHeight, 12);
  }
  RGBABuffer base(kWidth, kHeight);
  const double w = sky->width();
  const double h = sky->height();
  const double s = std::max(kWidth / w, kHeight / h);
  const double dw = w * s;
  const double dh = h * s;
  // Centred across and lowered from the middle so that more sky shows: by 12 % of the drawn
  // height, but never so far that the photo leaves the top edge bare (the sky is found from
  // the top row down, and a transparent band there would hide it).
  const double lowered = std::min(0.12 * dh, (dh - kHeight) / 2);
  const QRectF drawn((kWidth - dw) / 2, (kHeight - dh) / 2 + lowered, dw, dh);
  QImage target = imageOver(base);
  QPainter painter(&target);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(drawn, imageOver(*sky));
  return base;
}

std::shared_ptr<LumatelDocument> sample() {
  return sample(LumatelSelfTest::load(LumatelSelfTest::skyPhotoName()));
}

std::shared_ptr<LumatelDocument> sample(const std::optional<RGBABuffer>& sky) {
  auto doc = std::make_shared<LumatelDocument>(posterBase(sky), 72, "Photo");
  addAdjustment(*doc, AdjustmentType::curves, [](AdjustmentSpec& spec) {
    spec.curves.front() = {{0, 0}, {0.3, 0.24}, {0.7, 0.8}, {1, 1}};
  });
  addAdjustment(*doc, AdjustmentType::vibrance, [](AdjustmentSpec& spec) { spec.vibrance = 35; });

  std::vector<LumatelLayer>& layers = doc->layers();
  layers.push_back(titles());
  layers.insert(layers.begin() + 3, vignette());
  doc->setActiveID(layers[1].id);
  doc->markAllDirty();

  doc->resetHistory();
  for (const char* step : {"Curves", "Vibrance", "New Text", "Layer Effects", "New Shape"}) {
    doc->commit(step);
  }
  doc->takeSnapshot("Snapshot 1 — before titles");
  return doc;
}

}  // namespace lumatel::ScreenSnapshots
