/*
 * Turns the build's maker macros into strings; QStringLiteral needs each of them to expand to a
 * string literal.
 */
#include "app/kit/QaroMaker.h"

namespace lumatel::QaroMaker {

QString name() { return QStringLiteral(LUMATEL_MAKER_NAME); }
QString initialism() { return QStringLiteral(LUMATEL_MAKER_INITIALISM); }
QString domain() { return QStringLiteral(LUMATEL_MAKER_DOMAIN); }
QUrl webAddress() { return QUrl(QStringLiteral(LUMATEL_MAKER_URL)); }
QString supportAddress() { return QStringLiteral(LUMATEL_MAKER_SUPPORT); }

}  // namespace lumatel::QaroMaker
