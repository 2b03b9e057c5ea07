#pragma once

#include <QApplication>

namespace zuvo::app {

/// The names the program goes by (organisation "ZUVO", application "ZUVO Wallet"); they also
/// place its store.
void nameTheProgram();

/// The wallet program once the toolkit is made: names and theme, the store's lock, then
/// start-up on walletParts() and the event loop. Gives the program's exit code.
int runWalletProgram(QApplication& app);

} // namespace zuvo::app
