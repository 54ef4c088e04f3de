// The yardstick of the start-time measurement: an empty Qt main window of the program's size.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("KELDO'S OPTIMIZER"));
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
