/*
 * Looks themes up by id across a fixed built-in list and a growing list of extras, and reads and
 * writes the chosen id in the settings store. Nothing is cached between calls: current() reads the
 * id, joins both lists and returns a copy of the match. An unknown id is therefore harmless when
 * stored and is resolved only when a theme is asked for.
 */
#include "app/kit/QaroThemes.h"

#include <algorithm>

#include "platform/foundation/UserDefaults.h"

namespace lumatel::QaroThemes {
namespace {

// A static inside the function is made on first use, so callers do not depend on the order in
// which globals are initialised.
QList<QaroTheme>& extras() {
  static QList<QaroTheme> registered;
  return registered;
}

QaroTheme theme(const char* id, const char* name, Family family, std::uint32_t bg,
                std::uint32_t panelTop, std::uint32_t panelBottom, std::uint32_t text,
                std::uint32_t dim, std::uint32_t accent) {
  return QaroTheme(id, name, family, RGB::fromHex(bg), RGB::fromHex(panelTop),
                   RGB::fromHex(panelBottom), RGB::fromHex(text), RGB::fromHex(dim),
                   RGB::fromHex(accent));
}

// The pointer leads into `themes` and is null when no id matches; it must not outlive or survive a
// change to that list.
const QaroTheme* find(const QList<QaroTheme>& themes, const QString& id) {
  const auto found = std::find_if(themes.begin(), themes.end(),
                                  [&](const QaroTheme& theme) { return theme.id() == id; });
  return found == themes.end() ? nullptr : &*found;
}

}  // namespace

QString defaultID = QStringLiteral("cobalt-gunmetal");

const QList<QaroTheme>& builtIn() {
  static const QList<QaroTheme> themes{
      theme("cobalt-gunmetal", "Cobalt Gunmetal", Family::masculine, 0x14181F, 0x353C48, 0x1C2129,
            0xF2F5FA, 0xA3AEC0, 0x2F7BF2),
      theme("candy-red-titanium", "Candy Red Titanium", Family::masculine, 0x1A1616, 0x403736,
            0x231D1D, 0xFAF3F2, 0xC2AAA7, 0xD3262E),
      theme("rose-gold", "Rose Gold", Family::feminine, 0x24161D, 0x4A3039, 0x2C1B23, 0xFFF2F5,
            0xD6AFBC, 0xE0789A),
      theme("lavender-pearl", "Lavender Pearl", Family::feminine, 0x1C1726, 0x40375A, 0x241D33,
            0xF6F2FF, 0xBDB1DA, 0x9B7BE8),
      theme("midnight-black", "Midnight Black", Family::black, 0x050506, 0x26272B, 0x0E0E10,
            0xFFFFFF, 0x9C9EA6, 0x5AA9FF),
      theme("brushed-gray", "Brushed Gray", Family::gray, 0x3A3D42, 0x6A6E75, 0x45484E, 0xFFFFFF,
            0xD9DCE1, 0x1F6FD1),
  };
  return themes;
}

QList<QaroTheme> all() { return builtIn() + extras(); }

void registerThemes(const QList<QaroTheme>& themes) {
  for (const QaroTheme& theme : themes) {
    // The extras are searched as they grow, so the second of two equal ids in one list meets the
    // first.
    if (find(builtIn(), theme.id()) == nullptr && find(extras(), theme.id()) == nullptr) {
      extras().append(theme);
    }
  }
}

void clearExtras() { extras().clear(); }

QString currentID() { return UserDefaults::standard().string(key).value_or(defaultID); }

void setCurrentID(const QString& id) { UserDefaults::standard().setString(key, id); }

QaroTheme named(const QString& id) {
  // The joined list is kept in a local so that the pointers from find() stay valid until the theme
  // is copied out.
  const QList<QaroTheme> themes = all();
  if (const QaroTheme* found = find(themes, id)) return *found;
  if (const QaroTheme* fallback = find(themes, defaultID)) return *fallback;
  return builtIn().front();
}

QaroTheme current() { return named(currentID()); }

}  // namespace lumatel::QaroThemes
