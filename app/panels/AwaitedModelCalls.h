// The model operations the panels and sheets call that the model does not have yet, each in
// the form it will have; every caller goes through these, so they become direct calls in one
// place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/OmbrelColor.h"

namespace lumatel {

class LumatelModel;

namespace awaited {

// A picture of one layer, sides held to 1...30000, filled with the background (transparent
// without one), opened as the last tab and made current.
void newDocument(LumatelModel& model, std::int64_t width, std::int64_t height, double dpi,
                 std::optional<OmbrelColor> background, const std::string& name);
// The subject and the sky, found in the background and combined by the selection mode.
void selectSubject(LumatelModel& model);
void selectSky(LumatelModel& model);

}  // namespace awaited
}  // namespace lumatel
