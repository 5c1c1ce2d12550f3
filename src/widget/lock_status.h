#pragma once

#include "models/api/order_lock.h"

#include <QPointer>
#include <QToolButton>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace quelby {

// The edit-lock indicator of the order and payment bars: a red closed lock
// while another device or user holds the order, a grey open lock while no
// lock is held, the edit picture while this terminal holds the lock; with a
// lock held, the countdown to its end beside it.
class LockStatus : public QToolButton
{
    Q_OBJECT
public:
    // What the order engine tells of the open order's lock.
    struct LockValues
    {
        bool isLocked = false; // held by another device or user
        std::optional<OrderLock> orderLock {}; // the lock held for the order
    };
    using Source = std::function<LockValues()>;
    // Builds the countdown for a lock's end time (ISO-8601, UTC) and the
    // locked flag.
    using CountdownFactory = std::function<QWidget *(const QString &time, bool locked)>;

    // Without a source the order counts as not locked and without a lock.
    explicit LockStatus(Source source = {}, CountdownFactory countdown = {}, QWidget *parent = nullptr);

    // Reads the values again; the owner calls it when the order engine
    // changes. A new lock time starts a new countdown.
    void refresh();

    // The picture shown now: "lock", "lock_open" or "edit".
    QString icon() const { return _icon; }
    // The countdown on show, if any.
    QWidget *countdown() const { return _countdown; }

    QSize sizeHint() const override;

    // Keeps room of `width` for the countdown beside the lock whether or not
    // one shows (0: none), so that what stands beside the indicator keeps
    // its place when a countdown comes or goes.
    void setCountdownRoom(int width);

private:
    Source _source;
    CountdownFactory _makeCountdown;
    QHBoxLayout *_row;
    QLabel *_picture;
    QString _icon;
    QPointer<QWidget> _countdown;
    std::optional<QString> _countdownTime;
    bool _countdownLocked = false;
    int _countdownRoom = 0;
};

} // namespace quelby
