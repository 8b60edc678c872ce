// How the editors' pickers show the cases of an enumeration without display names: the raw
// value with each word's first letter in upper case and every other letter in lower case.
#pragma once

#include <QString>
#include <string_view>

namespace lumatel {

// "rectangle" gives "Rectangle", "roundedRectangle" "Roundedrectangle" (one word), "soft light"
// "Soft Light". A word starts after anything that is not a letter or a digit.
QString capitalizedWords(std::string_view raw);

}  // namespace lumatel
