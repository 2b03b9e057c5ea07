/*
 * Gives the signing screens two fixed messages for a stored phrase that cannot be used, and
 * helpers that write one debug line or turn an exception into its text or type name.
 */
#include "screens/action_text.h"

#include "platform/errors/errors.h"

#include <boost/core/demangle.hpp>

#include <QDebug>

#include <typeinfo>

namespace zuvo::screens {

const QString kInvalidMnemonic =
    "Stored seed phrase for this account is not a valid BIP39 mnemonic.\n"
    "Please remove this account and re-import it with the correct phrase.";
const QString kMnemonicMismatch =
    "Stored mnemonic for this account does not match its address.\n"
    "Please remove and re-add the account with the correct seed.";

void debugLine(const QString& line) {
    qDebug().noquote() << line;
}

QString exceptionText(const std::exception& e) {
    return QString::fromStdString(platform::errors::errorText(e));
}

QString exceptionType(const std::exception& e) {
    // std::exception is polymorphic, so typeid sees the class that was thrown, not the base;
    // demangle makes its name readable.
    return QString::fromStdString(boost::core::demangle(typeid(e).name()));
}

} // namespace zuvo::screens
