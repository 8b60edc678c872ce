/*
 * Joins number and noun; -1 takes the plural like 0 does.
 */
#include "app/kit/CountText.h"

namespace lumatel {

QString counted(long long count, const QString& singular, const QString& plural) {
  return QString::number(count) + u' ' + (count == 1 ? singular : plural);
}

}  // namespace lumatel
