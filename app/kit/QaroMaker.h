// Who makes the program: the maker's name, initialism, web domain, web address and support
// address. They are settings of the build (app/kit/CMakeLists.txt) and are read only here.
#pragma once

#include <QString>
#include <QUrl>

namespace lumatel::QaroMaker {

QString name();
// In capitals, as the maker writes it; lower-cased where the help searches it.
QString initialism();
QString domain();
QUrl webAddress();
QString supportAddress();

}  // namespace lumatel::QaroMaker
