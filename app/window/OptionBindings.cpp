/*
 * Turns a pointer to a double field into a getter and a setter over a table of settings that the
 * model keeps by text key. The brush and retouch bindings share one template and differ in the
 * key: the brush key is worked out at each call, the retouch key once. The model is captured by
 * reference, so it must outlive the bindings.
 */
#include "app/window/OptionBindings.h"

#include <string>

#include "app/model/LumatelModel.h"

namespace lumatel {
namespace {

// Reads the entry's field, or 0 without an entry; a write copies the entry, sets the field and
// stores the copy back through the model's announcing update, or does nothing without one.
template <class Settings, class Table, class Update>
Binding<double> entryBinding(const Table& (LumatelModel::*table)() const, Update update,
                             std::function<std::string()> key, LumatelModel& model,
                             double Settings::*field) {
  return {[&model, table, key, field]() -> double {
            const Table& entries = (model.*table)();
            const auto found = entries.find(key());
            return found == entries.end() ? 0.0 : found->second.*field;
          },
          [&model, table, update, key, field](const double& value) {
            // Taken once, so the entry that is read and the entry that is stored back are the
            // same.
            const std::string name = key();
            const auto found = (model.*table)().find(name);
            if (found == (model.*table)().end()) return;
            // A copy, because the table is const here; changes go in through the model's update.
            Settings changed = found->second;
            changed.*field = value;
            (model.*update)([&](Table& entries) { entries.insert_or_assign(name, changed); });
          }};
}

}  // namespace

Binding<double> brushBinding(LumatelModel& model, double BrushSettings::*field) {
  return entryBinding<BrushSettings>(
      &LumatelModel::brushes, &LumatelModel::updateBrushes,
      [&model] { return std::string(rawValue(model.tool())); }, model, field);
}

Binding<double> retouchBinding(LumatelModel& model, double RetouchSettings::*field) {
  const std::optional<RetouchKind> kind = retouchKind(model.tool());
  std::string key = kind ? std::string(rawValue(*kind)) : std::string();
  return entryBinding<RetouchSettings>(
      &LumatelModel::retouch, &LumatelModel::updateRetouch, [key] { return key; }, model, field);
}

// A stored 0.35 reads as 35, and writing 50 stores 0.5. Both functions of the given binding must
// be set, as they are called without a test.
Binding<double> percent(Binding<double> fraction) {
  return {[get = fraction.get] { return get() * 100; },
          [set = fraction.set](const double& value) { set(value / 100); }};
}

}  // namespace lumatel
