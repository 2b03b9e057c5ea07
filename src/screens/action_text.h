#pragma once

#include <QString>

#include <exception>

namespace zuvo::screens {

/// What the signing screens show when the stored phrase cannot sign for the account.
extern const QString kInvalidMnemonic;
extern const QString kMnemonicMismatch;

/// One line on the debug log, as given.
void debugLine(const QString& line);
/// The failure's text form, as the wallet shows it.
QString exceptionText(const std::exception& e);
/// C++ exceptions carry no stack; debug lines name the failure's type instead.
QString exceptionType(const std::exception& e);

} // namespace zuvo::screens
