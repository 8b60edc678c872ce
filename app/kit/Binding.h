// A two-way binding to a value its owner keeps: a control reads through `get` and writes
// through `set`, and keeps no copy of its own.
#pragma once

#include <functional>

namespace lumatel {

template <class T>
struct Binding {
  std::function<T()> get;
  std::function<void(const T&)> set;

  // A binding to a variable that outlives it.
  static Binding to(T& variable) {
    return {[&variable] { return variable; }, [&variable](const T& value) { variable = value; }};
  }
};

}  // namespace lumatel
