#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QWidget;

namespace quelby {

// Lets a finger drag a scroll area's content sideways from anywhere on it,
// its buttons included: past a few pixels of travel the press becomes a
// drag, the widget under the finger gets its press taken back (a button
// does not fire) and the content follows the finger. A tap still reaches
// the widget under it at once. Owned by the area.
class DragScroll : public QObject
{
    Q_OBJECT
public:
    // The travel, in pixels, after which a press becomes a drag.
    static constexpr int kThreshold = 12;

    explicit DragScroll(QAbstractScrollArea *area);

    bool dragging() const { return _dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool onContent(const QObject *watched) const;

    QAbstractScrollArea *_area;
    QPointer<QWidget> _pressed;
    QPoint _start;
    int _startValue = 0;
    bool _tracking = false;
    bool _dragging = false;
    bool _cancelling = false; // the taken-back press passes the filter untouched
};

} // namespace quelby
