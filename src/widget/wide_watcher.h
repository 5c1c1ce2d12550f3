#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace quelby {

// The one place that tells a wide window from a narrow one: a window is wide
// when it is at least 700 logical pixels wide. A watcher follows the window
// of one widget and signals wideChanged only when the class flips, and
// windowSizeChanged whenever that window may have changed its size.
class WideWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMinWideWidth = 700;

    static bool isWideWidth(int width) { return width >= kMinWideWidth; }
    // From the width of the widget's window.
    static bool isWide(const QWidget *widget);

    // Lives as a child of the widget it watches.
    explicit WideWatcher(QWidget *widget);

    bool wide() const { return _wide; }

signals:
    void wideChanged(bool wide);
    // The window was resized, or the widget was shown or moved to a window.
    void windowSizeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void track();
    void update();

    QWidget *_widget;
    QPointer<QWidget> _window;
    bool _wide;
};

} // namespace quelby
