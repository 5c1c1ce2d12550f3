#pragma once

#include <QDateTime>
#include <QLabel>
#include <QTimer>

#include <functional>

namespace quelby {

class Clock;
class WideWatcher;

// The countdown to the end of the order's edit lock: whole minutes (rounded
// up) while a minute or more is left, then seconds. It ticks every minute
// while two or more minutes are left and every second after that; once the
// time is up it hides and asks the order engine once to check the lock.
class LockTime : public QLabel
{
    Q_OBJECT
public:
    enum class Tick { none, minute, second };

    // `time` is the lock's end (ISO-8601, UTC); text that does not parse is
    // now. `checkLock` runs once when the time is up.
    LockTime(const QString &time, bool locked, const Clock &clock, std::function<void()> checkLock,
        QWidget *parent = nullptr);

    Tick tick() const { return _tick; }
    qint64 remainingSecs() const { return _remainingMs / 1000; }
    // What the countdown reads (empty when hidden).
    QString shownText() const;
    // The width of the widest text a countdown reads in the active language,
    // so that a bar can keep its room whether or not one shows.
    static int widestTextWidth();

    // One tick of the timer: recomputes, re-arms the timer when its period
    // changes, and redraws.
    void calcLockTime();

protected:
    void changeEvent(QEvent *event) override;

private:
    void redraw();

    const Clock &_clock;
    std::function<void()> _checkLock;
    QDateTime _end;
    qint64 _remainingMs = 0;
    Tick _tick = Tick::none;
    QTimer _timer;
    bool _locked;
    WideWatcher *_wide;
};

} // namespace quelby
