#include "main_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuelbyPOS"));
    QApplication::setOrganizationName(QStringLiteral("Quelby"));
    QApplication::setQuitOnLastWindowClosed(true);

    quelby::MainWindow window;
    window.show();
    return QApplication::exec();
}
