// Stable sorting of stored records by a number that may be NaN: NaN keys sort after every
// number, so the order stays a strict weak one whatever a file holds.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumatel {

template <class T, class Key>
void stableSortByNumber(std::vector<T>& items, Key key) {
  std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
    const double ka = key(a);
    const double kb = key(b);
    if (std::isnan(ka)) return false;
    return std::isnan(kb) || ka < kb;
  });
}

}  // namespace lumatel
