#include "main_window.h"

#include "app.h"

namespace quelby {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("QuelbyPOS"));
    resize(1280, 800);
    setCentralWidget(createApplicationView(this));
}

} // namespace quelby
