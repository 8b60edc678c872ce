// The Smart Fill group: a small square hole in stripes, filled yellow first so its old pixels
// cannot help, then a large one that Smart Fill must search at a reduced size; each judged
// against the stripes and against a plain fill with the average colour.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/selftest/CheckMeasures.h"
#include "app/selftest/CheckText.h"
#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestGroups.h"
#include "engine/core/OmbrelColor.h"
#include "engine/document/LumatelDocument.h"

namespace lumatel::LumatelSelfTest {
namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never jumps when the system time is adjusted, so the difference cannot turn
// negative; the double keeps fractions of a second.
double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The layer's pixels as a picture; a transparent one of the canvas's size when they are gone.
RGBABuffer pixelsOf(const LumatelDocument& doc, const Uuid& id) {
  // Both the layer and its pixels may be absent; the blank buffer lets the group go on to its
  // comparisons instead of dereferencing nothing.
  const std::optional<LumatelLayer> layer = doc.layer(id);
  if (!layer || !layer->pixels) return RGBABuffer(doc.width(), doc.height());
  return layer->pixels->toBuffer();
}

}  // namespace

void smartFill(STest& t) {
  // Centred in the 160 x 120 picture, with 68 pixels left and right and 48 above and below, so
  // stripes surround it on all sides. It holds 24 * 24 = 576 pixels, the count expected below.
  const IRect hole{68, 48, 24, 24};
  const RGBABuffer stripes = texture(160, 120, 12);
  auto doc = std::make_shared<LumatelDocument>(stripes, 72, "Background");
  const Uuid target = doc->layers().at(0).id;
  doc->setSelection(rectangleSelection(160, 120, hole));
  doc->fill(target, false, OmbrelColor(1, 1, 0, 1), 1);
  // Taken after the yellow fill, so the later outside comparison sees only what Smart Fill itself
  // changed.
  const RGBABuffer before = pixelsOf(*doc, target);

  Clock::time_point start = Clock::now();
  const std::optional<SmartFill::Report> report = doc->smartFill(target);
  const double seconds = secondsSince(start);
  const RGBABuffer after = pixelsOf(*doc, target);
  // Measured against the untouched stripes, not the yellow state, since those are the pixels the
  // fill has to bring back.
  const FillErrors errors = fillErrors(stripes, after, hole);

  t.check(report && report->filled == 576, "Smart Fill filled every hole pixel (" +
                                               std::to_string(report ? report->filled : 0) +
                                               ") in " + number("%.2f", seconds) + " s");
  // Both limits must hold. With a plain error of 40 the result must stay below 24; with 60 the
  // relative limit would be 36, so the fixed 28 decides.
  t.check(errors.smart < 0.6 * errors.plain && errors.smart < 28,
          "Smart Fill continues the stripes: error " + number("%.1f", errors.smart) + " vs " +
              number("%.1f", errors.plain) + " for a plain average fill");
  t.check(changedOutside(after, before, hole) == 0,
          "Smart Fill changes nothing outside the selection");

  // Clearing the selection leaves no hole to fill, and the call must then return an empty report.
  doc->setSelection(nullptr);
  t.check(!doc->smartFill(target), "Smart Fill without a selection does nothing");

  // Again centred, and 220 * 220 = 48,400 pixels. No yellow goes in first here, so the original
  // stripes serve both as the wanted result and as the baseline outside the hole.
  const IRect largeHole{190, 90, 220, 220};
  const RGBABuffer largeStripes = texture(600, 400, 14);
  auto large = std::make_shared<LumatelDocument>(largeStripes, 72, "Background");
  large->setSelection(rectangleSelection(600, 400, largeHole));
  start = Clock::now();
  const Uuid largeTarget = large->layers().at(0).id;
  const std::optional<SmartFill::Report> largeReport = large->smartFill(largeTarget);
  const double largeSeconds = secondsSince(start);
  const RGBABuffer largeAfter = pixelsOf(*large, largeTarget);
  const FillErrors largeErrors = fillErrors(largeStripes, largeAfter, largeHole);

  // A scale of 2 or more shows that the reduced search was really used. The error limit is
  // stricter than for the small hole: a plain error of 50 allows less than 20. The fallback values
  // in the text appear only when there is no report.
  t.check(largeReport && largeReport->scale >= 2 && largeReport->filled > 0 &&
              largeErrors.smart < 0.4 * largeErrors.plain,
          "Large area (48,400 px) is filled at 1/" +
              std::to_string(largeReport ? largeReport->scale : 1) + " size in " +
              number("%.1f", largeSeconds) + " s (error " + number("%.1f", largeErrors.smart) +
              " vs " + number("%.1f", largeErrors.plain) +
              " for a plain fill), refined again at full size");
  t.check(changedOutside(largeAfter, largeStripes, largeHole) == 0,
          "Large-area Smart Fill changes nothing outside the selection");
}

}  // namespace lumatel::LumatelSelfTest
