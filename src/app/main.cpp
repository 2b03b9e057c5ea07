#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("ZUVO Wallet");
    QMainWindow window;
    window.setWindowTitle("ZUVO Wallet");
    auto* label = new QLabel("ZUVO Wallet", &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(420, 760);
    window.show();
    return QApplication::exec();
}
