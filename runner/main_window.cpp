#include "main_window.h"

#include "app.h"
#include "screens/app_root.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QTimer>

#include <cstdio>

namespace quelby {

namespace {

// Closes the window once the first screen has been painted, and writes that
// moment (the monotonic clock, in nanoseconds) on the standard output, so
// that a benchmark can time the start up to the first frame without the
// quit that follows it.
class FirstFrameWatch : public QObject
{
public:
    explicit FirstFrameWatch(QWidget *window)
        : QObject(window)
        , _window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window paints and shows a frame on its update request, within
        // this turn of the event loop; the next turn comes after the frame.
        if (event->type() == QEvent::UpdateRequest) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, _window, [window = _window] {
                const qint64 now = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
                std::printf("first screen painted at %lld\n", static_cast<long long>(now));
                std::fflush(stdout);
                window->close();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *_window;
};

} // namespace

MainWindow::MainWindow(AppContext &context, QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("QuelbyPOS"));
    resize(1280, 800);
    AppRoot *root = createApplicationView(context, this);
    setCentralWidget(root);
    if (qEnvironmentVariableIsSet("QUELBY_CLOSE_AFTER_FIRST_SCREEN"))
        connect(
            root, &AppRoot::screenShown, this, [this] { new FirstFrameWatch(this); },
            Qt::SingleShotConnection);
}

} // namespace quelby
