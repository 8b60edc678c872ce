// Numbers shown in the chrome are formatted by printf rules in the C locale: QString::asprintf
// rounds exact ties away from zero ("%.1f" of 12.25 gives 12.3, printf 12.2), and the process
// locale, which QCoreApplication takes from the environment, may write a decimal comma.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace lumatel {

// True when `format` holds exactly one conversion of a double (f, F, e, E, g, G, a or A) with
// optional flags, width and precision, and otherwise only text and "%%".
bool isSingleDoubleFormat(std::string_view format);

// `value` formatted by `format` in the C locale. The format must pass isSingleDoubleFormat.
QString printfNumber(const std::string& format, double value);

}  // namespace lumatel
