/*
 * Runs counted() over a table of counts under a German default locale, which would group 12345 as
 * 12.345, then makes the system locale the default again, since that setting holds for the whole
 * process.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "app/kit/CountText.h"

namespace lumatel {
namespace {

TEST(CountTextTest, OneTakesTheSingularAndEveryOtherCountThePlural) {
  struct Case {
    long long count;
    const char* text;
  };
  // Only the exact value 1 takes the singular: -1 does not, and neither does 21, although it ends
  // in 1.
  const Case cases[] = {
      {0, "0 layers"},   {1, "1 layer"},    {2, "2 layers"},         {-1, "-1 layers"},
      {11, "11 layers"}, {21, "21 layers"}, {12345, "12345 layers"}, {1000000, "1000000 layers"}};
  // Digits without grouping, whatever the locale says.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  for (const Case& c : cases) {
    EXPECT_EQ(counted(c.count, QStringLiteral("layer"), QStringLiteral("layers")), c.text);
  }
  QLocale::setDefault(QLocale::system());
}

}  // namespace
}  // namespace lumatel
