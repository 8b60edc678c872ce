// Who makes the program: the maker's name, initialism, web domain, web address and support
// address. They are settings of the build (app/kit/CMakeLists.txt) and are read only here.
#pragma once

#include <QString>
#include <QUrl>

namespace lumatel::QaroMaker {

QString name();
// As running text writes it; the capsule badge shows it in capitals and the help searches it
// lower-cased.
QString initialism();
QString domain();
QUrl webAddress();
QString supportAddress();

}  // namespace lumatel::QaroMaker
