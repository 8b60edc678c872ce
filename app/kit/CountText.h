// Counts shown with their noun, so that one thing is never "1 layers".
#pragma once

#include <QString>

namespace lumatel {

// The count in plain decimal digits (no grouping, whatever the locale), a space and the noun:
// the singular for exactly one, the plural for every other count ("1 layer", "0 layers",
// "3 layers").
QString counted(long long count, const QString& singular, const QString& plural);

}  // namespace lumatel
