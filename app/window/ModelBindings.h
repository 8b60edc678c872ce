// Bindings of the options bar's controls to the model's plain settings: a value behind a getter
// and a setter, or one field of a record that the model keeps whole. Each read asks the model
// afresh; a write goes through the model's setter, which announces it.
#pragma once

#include "app/kit/Binding.h"
#include "app/model/LumatelModel.h"

namespace lumatel {

template <class T>
Binding<T> modelValue(LumatelModel& model, T (LumatelModel::*get)() const,
                      void (LumatelModel::*set)(T)) {
  return {[&model, get] { return (model.*get)(); },
          [&model, set](const T& value) { (model.*set)(value); }};
}

// One field of a record: a write stores the whole record back with only that field changed.
template <class Record, class Field>
Binding<Field> recordField(LumatelModel& model, const Record& (LumatelModel::*get)() const,
                           void (LumatelModel::*set)(Record), Field Record::*field) {
  return {[&model, get, field] { return (model.*get)().*field; },
          [&model, get, set, field](const Field& value) {
            Record changed = (model.*get)();
            changed.*field = value;
            (model.*set)(std::move(changed));
          }};
}

}  // namespace lumatel
