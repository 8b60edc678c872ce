// A model with one textured photo open (a blur or a move shows on every part of it), its
// history and snapshot names on the test's clock, and the means to put a filter preview or a
// moved transform live on it, as the filter sheet and the canvas do.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/model/tests/ModelTestSupport.h"
#include "engine/core/FilterCatalog.h"
#include "engine/tools/TransformSession.h"

namespace lumatel {

// Bytes of two pictures of one size compared.
inline bool sameBytes(const RGBABuffer& a, const RGBABuffer& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::memcmp(a.data(), b.data(), a.byteCount()) == 0;
}

// Opaque stripes and a ramp: neighbouring pixels differ, so a blur changes nearly all of them.
inline RGBABuffer texturedPicture(int width, int height) {
  RGBABuffer picture(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.row(y);
    for (int x = 0; x < width; ++x) {
      row[4 * x + 0] = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
      row[4 * x + 1] = static_cast<std::uint8_t>(((x / 5 + y / 5) % 2) * 180 + 40);
      row[4 * x + 2] = static_cast<std::uint8_t>((x * y) % 256);
      row[4 * x + 3] = 255;
    }
  }
  return picture;
}

inline const FilterDef& gaussianBlur() { return *FilterCatalog::named("gaussian"); }

struct LivePictureFixture : ModelFixture {
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 200;

  std::shared_ptr<LumatelDocument> document;
  DocSessionPtr session;
  Uuid photo;

  explicit LivePictureFixture(const RGBABuffer& picture = texturedPicture(kWidth, kHeight)) {
    document = std::make_shared<LumatelDocument>(picture, 72, "Photo");
    document->setClock(clock.clock());
    model.setClock(clock.clock());
    photo = document->layers().front().id;
    session = std::make_shared<DocSession>(document, "Photo", std::nullopt);
    model.updateSessions([&](LumatelModel::Sessions& sessions) { sessions.push_back(session); });
    model.setCurrentID(session->id());
    canvas->take();
  }

  std::vector<std::string> steps() const {
    std::vector<std::string> names;
    for (const auto& step : document->history()) names.push_back(step.name);
    return names;
  }
  // The photo layer's pixels as they are now.
  RGBABuffer photoPixels() const { return document->layer(photo)->pixels->toBuffer(); }

  // Paints the rectangle of the photo and commits it as the step.
  void commitEdit(const std::string& name, const IRect& rect, const RGBA8& colour) {
    document->update(photo, true, [&](LumatelLayer& layer) {
      for (std::int64_t y = rect.y; y < rect.maxY(); ++y) {
        for (std::int64_t x = rect.x; x < rect.maxX(); ++x) layer.pixels->setPixel(x, y, colour);
      }
    });
    document->commit(name);
  }

  // The Gaussian blur's preview, open at its defaults.
  void startBlur() { model.startFilter(gaussianBlur()); }
  // A free transform of the whole photo moved as a drag on the canvas moves it, and drawn.
  void startMovedTransform(double dx = 12, double dy = 7) {
    model.beginTransform(TransformMode::free);
    ASSERT_TRUE(model.transform());
    model.transform()->setAffine(AffineTransform::translation(dx, dy));
    document->previewTransform(*model.transform());
  }
};

}  // namespace lumatel
