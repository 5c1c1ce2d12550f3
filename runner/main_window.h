#pragma once

#include <QMainWindow>

namespace quelby {

class AppContext;

// The program's one window; it hosts the application view.
//
// Test hook: with the environment variable QUELBY_CLOSE_AFTER_FIRST_SCREEN
// set, the window closes itself as soon as the application's first screen
// has been painted, and writes "first screen painted at <ns>" (the monotonic
// clock) on the standard output, so a test can watch the whole start and the
// quit that follows the closing of the last window, and a benchmark can time
// the start to the first frame.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(AppContext &context, QWidget *parent = nullptr);
};

} // namespace quelby
