#pragma once

#include "helpers/completion.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace quelby {

// A route shown over the pages of the navigator: a barrier over the whole
// navigator and one box placed on it. It closes through finish(), once;
// whoever waits on closed() learns when it has gone, however it went.
class OverlayRoute : public QWidget
{
    Q_OBJECT
public:
    enum class Placement {
        center, // the box at its size, centred
        topRight, // the box at its width, full height, at the right edge
        bottom, // full width at the bottom, at most 90 % of the height
        fill, // the box covers the navigator
    };

    explicit OverlayRoute(QWidget *parent = nullptr);
    ~OverlayRoute() override;

    // The route that holds the widget, if any.
    static OverlayRoute *enclosing(const QWidget *widget);

    void setBarrierColor(const QColor &color);
    QColor barrierColor() const { return _barrier; }
    // A tap on the barrier closes the route.
    void setDismissOnTapOutside(bool dismiss) { _dismissOnTapOutside = dismiss; }
    bool dismissOnTapOutside() const { return _dismissOnTapOutside; }

    void setBox(QWidget *box, Placement placement);
    // Called with the navigator's size before the box is placed, whenever
    // that size changes: the place for the size rules of the dialogs.
    void setFitter(std::function<void(QSize area)> fitter);
    QWidget *box() const { return _box; }

    bool isFinished() const { return _finished; }
    // Closes the route: hides it and deletes it later. Safe to call again.
    void finish();

    // Completes on the next turn of the event loop after the route closed.
    std::shared_ptr<Completion> closed() const { return _closed; }

signals:
    // Once, when the route closes or is destroyed without having closed.
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;

    // Places the box; subclasses that size their box themselves call it after.
    virtual void layoutBox();

private:
    void markFinished();

    QColor _barrier;
    bool _dismissOnTapOutside = false;
    QPointer<QWidget> _box;
    std::function<void(QSize)> _fitter {};
    Placement _placement = Placement::center;
    bool _finished = false;
    std::shared_ptr<Completion> _closed = Completion::create();
};

} // namespace quelby
