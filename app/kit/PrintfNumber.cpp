/*
 * Checks printf formats and applies them to a double under a thread-local C locale. The check must
 * come first, since snprintf trusts the format to match its one argument.
 */
#include "app/kit/PrintfNumber.h"

#include <locale.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <vector>

namespace lumatel {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The C locale for this thread while it lives; the thread's own locale comes back after.
class CLocaleScope {
 public:
  CLocaleScope() {
    // Created once and shared by all later scopes.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    previous_ = uselocale(cLocale);
  }
  ~CLocaleScope() { uselocale(previous_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace

bool isSingleDoubleFormat(std::string_view format) {
  int conversions = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    ++i;
    // The index is on the second percent sign, which the loop then steps past.
    if (i < format.size() && format[i] == '%') continue;
    while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr) ++i;
    while (i < format.size() && isDigit(format[i])) ++i;
    if (i < format.size() && format[i] == '.') {
      ++i;
      while (i < format.size() && isDigit(format[i])) ++i;
    }
    // Rejects "%d", "%lf" and "%*f", and a format that ends inside a conversion such as "%5".
    if (i >= format.size() || std::strchr("fFeEgGaA", format[i]) == nullptr) return false;
    ++conversions;
  }
  return conversions == 1;
}

QString printfNumber(const std::string& format, double value) {
  const CLocaleScope cLocale;
  char small[64];
  const int length = std::snprintf(small, sizeof small, format.c_str(), value);
  if (length < 0) return {};
  // 63 characters still fit with the terminator; 1e100 by "%f" takes 108, so it is formatted again
  // in a buffer of 109.
  if (static_cast<std::size_t>(length) < sizeof small) return QString::fromUtf8(small, length);
  std::vector<char> large(static_cast<std::size_t>(length) + 1);
  std::snprintf(large.data(), large.size(), format.c_str(), value);
  return QString::fromUtf8(large.data(), length);
}

}  // namespace lumatel
