#include "main_window.h"

#include "app.h"
#include "screens/app_root.h"

namespace quelby {

MainWindow::MainWindow(AppContext &context, QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("QuelbyPOS"));
    resize(1280, 800);
    AppRoot *root = createApplicationView(context, this);
    setCentralWidget(root);
    if (qEnvironmentVariableIsSet("QUELBY_CLOSE_AFTER_FIRST_SCREEN"))
        connect(root, &AppRoot::screenShown, this, &QWidget::close,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

} // namespace quelby
