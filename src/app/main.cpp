// The wallet program: the toolkit, then the wallet on its own parts.
#include "app/wallet_program.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return zuvo::app::runWalletProgram(app);
}
