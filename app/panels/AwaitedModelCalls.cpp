/*
 * Opens a new picture by building a document, wrapping it in a session, appending that to the
 * model's list and making it current.
 */
#include "app/panels/AwaitedModelCalls.h"

#include <algorithm>

#include "app/model/LumatelModel.h"

namespace lumatel::awaited {

void newDocument(LumatelModel& model, std::int64_t width, std::int64_t height, double dpi,
                 std::optional<OmbrelColor> background, const std::string& name) {
  const auto side = [](std::int64_t value) {
    // Out-of-range sides are moved to the nearest limit and not refused, so zero or a negative
    // width gives the minimum side.
    return std::clamp(value, LumatelModel::kMinimumSide, LumatelModel::kMaximumSide);
  };
  auto document = std::make_shared<LumatelDocument>(side(width), side(height), dpi, background);
  auto session = std::make_shared<DocSession>(document, name, std::nullopt);
  model.updateSessions([&](LumatelModel::Sessions& sessions) { sessions.push_back(session); });
  // Comes after the append, so the id already belongs to a listed session.
  model.setCurrentID(session->id());
}

void selectSubject(LumatelModel&) {}

void selectSky(LumatelModel&) {}

}  // namespace lumatel::awaited
