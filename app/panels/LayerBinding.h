// Two-way bindings to one field of one layer of the current picture. A read looks the layer up
// afresh in the model's current document (a fallback when there is no picture, no such layer or
// no settings of that kind); a write is exactly one coalescing setLayer under the step name, so
// a run of changes from one editor on one layer folds into one history step. The bindings keep
// no copy of the layer: editors make them whenever they read or write.
#pragma once

#include <QColor>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/kit/Binding.h"
#include "app/kit/ColorWell.h"
#include "app/model/LumatelModel.h"

namespace lumatel {

// A binding to what `get` reads of the layer `id`; a write runs `set` on the stored layer
// record through setLayer with coalescing on. No comparison with the value there, no check of
// the layer's lock or existence and no clamping: every write goes to the setter.
template <class T, class Get, class Set>
Binding<T> bindLayer(LumatelModel& model, const Uuid& id, std::string step, Get get, Set set,
                     T fallback) {
  LumatelModel* owner = &model;
  return {[owner, id, get = std::move(get), fallback]() -> T {
            const std::shared_ptr<LumatelDocument> document = owner->doc();
            if (!document) return fallback;
            const std::optional<IndexPath> path = document->path(id);
            if (!path) return fallback;
            return get(document->layer(*path));
          },
          [owner, id, step = std::move(step), set = std::move(set)](const T& value) {
            owner->setLayer(id, step, true,
                            [&set, &value](LumatelLayer& layer) { set(layer, value); });
          }};
}

// A binding to one field of the layer's optional settings `spec` (its text, shape, fill or
// adjustment). `field` names the field: a member pointer, or a generic callable that takes the
// settings (const or not) and returns a reference to the field (for a field nested deeper). Absent
// settings read as the fallback, and a write leaves such a layer as it is.
template <class T, class Spec, class Field>
Binding<T> bindSpecField(LumatelModel& model, const Uuid& id, std::string step,
                         std::optional<Spec> LumatelLayer::*spec, Field field, T fallback) {
  return bindLayer<T>(
      model, id, std::move(step),
      [spec, field, fallback](const LumatelLayer& layer) -> T {
        const std::optional<Spec>& settings = layer.*spec;
        if (!settings) return fallback;
        return static_cast<T>(std::invoke(field, *settings));
      },
      [spec, field](LumatelLayer& layer, const T& value) {
        std::optional<Spec>& settings = layer.*spec;
        if (settings) std::invoke(field, *settings) = value;
      },
      fallback);
}

// A binding to one field of the layer's adjustment settings, under the step "Adjust".
template <class T, class Field>
Binding<T> bindAdj(LumatelModel& model, const Uuid& id, Field field, T fallback) {
  return bindSpecField<T>(model, id, "Adjust", &LumatelLayer::adjustment, std::move(field),
                          std::move(fallback));
}

// The stored value shown times `k` (a fraction as a per cent with 100, as 0...255 with 255); a
// shown value v writes v / k. No clamping and no rounding: the control's range bounds it. `k`
// is never 0.
inline Binding<double> scaled(Binding<double> binding, double k) {
  return {[get = binding.get, k] { return get() * k; },
          [set = binding.set, k](const double& value) { set(value / k); }};
}

// A stored colour as the colour a well shows: sRGB of the components exactly as stored
// (straight alpha; components outside 0...1 give an extended colour). A colour written is
// turned into sRGB and its components are stored as they come; an invalid colour is dropped
// and the stored one stays. QColor keeps 16 bits a channel, so a colour read and written back
// moves by up to 1/65535: only a user's pick writes.
inline Binding<QColor> colorBinding(Binding<RGBA> binding) {
  return {[get = binding.get] {
            const RGBA color = get();
            return QColor::fromRgbF(static_cast<float>(color.r), static_cast<float>(color.g),
                                    static_cast<float>(color.b), static_cast<float>(color.a));
          },
          [set = binding.set](const QColor& color) {
            if (!color.isValid()) return;
            const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
            if (!rgb.isValid()) return;
            float r = 0, g = 0, b = 0, a = 0;
            rgb.getRgbF(&r, &g, &b, &a);
            set(RGBA(r, g, b, a));
          }};
}

// What a colour well binds to: the colour binding's reading as the well's components, and the
// well's picks written through it.
inline Binding<WellColor> wellBinding(Binding<QColor> binding) {
  return {[get = binding.get] {
            float r = 0, g = 0, b = 0, a = 0;
            get().getRgbF(&r, &g, &b, &a);
            return WellColor{r, g, b, a};
          },
          [set = binding.set](const WellColor& color) {
            set(QColor::fromRgbF(static_cast<float>(color.r), static_cast<float>(color.g),
                                 static_cast<float>(color.b), static_cast<float>(color.a)));
          }};
}

}  // namespace lumatel
