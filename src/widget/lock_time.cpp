#include "lock_time.h"

#include "helpers/clock.h"
#include "theme.h"
#include "wide_watcher.h"

#include <QEvent>

using namespace Qt::StringLiterals;

namespace quelby {

LockTime::LockTime(const QString &time, bool locked, const Clock &clock, std::function<void()> checkLock,
    QWidget *parent)
    : QLabel(parent)
    , _clock(clock)
    , _checkLock(std::move(checkLock))
    , _end(QDateTime::fromString(time, Qt::ISODateWithMs))
    , _locked(locked)
    , _wide(new WideWatcher(this))
{
    setObjectName(u"lockTime"_s);
    setTextFormat(Qt::PlainText);
    setFont(Theme::font(14));
    Theme::setLabelColor(this, locked ? Theme::red : Theme::grey);
    connect(&_timer, &QTimer::timeout, this, &LockTime::calcLockTime);
    // Queued: the window turns wide for the countdown as the indicator takes
    // it in, and a label shown while its parent changes stays out of the
    // indicator's layout.
    connect(_wide, &WideWatcher::wideChanged, this, &LockTime::redraw, Qt::QueuedConnection);
    calcLockTime();
}

void LockTime::calcLockTime()
{
    // An end time that does not parse counts as past: nothing to count down,
    // and the lock is asked about now rather than a tick later.
    _remainingMs = _end.isValid() ? _clock.now().msecsTo(_end) : -1;
    if (_remainingMs < 0) {
        const bool wasRunning = _tick != Tick::none || _timer.isActive();
        _tick = Tick::none;
        _timer.stop();
        Q_UNUSED(wasRunning)
        redraw();
        if (_checkLock)
            _checkLock();
        _checkLock = nullptr; // the check runs once per countdown
        return;
    }
    if (_remainingMs / 60000 > 1) {
        if (_tick != Tick::minute) {
            _tick = Tick::minute;
            _timer.start(60000);
        }
    } else if (_tick != Tick::second) {
        _tick = Tick::second;
        _timer.start(1000);
    }
    redraw();
}

QString LockTime::shownText() const
{
    if (_remainingMs < 0 || !_wide->wide())
        return {};
    const qint64 secs = _remainingMs / 1000;
    if (secs >= 60)
        return QString::number(secs / 60 + 1) + u' ' + tr("min(s)");
    return QString::number(secs) + u"  "_s + tr("sec(s)");
}

int LockTime::widestTextWidth()
{
    const QFontMetrics metrics(Theme::font(14));
    return qMax(metrics.horizontalAdvance(u"99 "_s + tr("min(s)")),
               metrics.horizontalAdvance(u"59  "_s + tr("sec(s)")))
        + 2;
}

void LockTime::redraw()
{
    const QString shown = shownText();
    setText(shown);
    // Made before the lock indicator places it: shown then, it would open
    // as a window of its own; once placed it shows with the indicator.
    if (!isWindow() || shown.isEmpty())
        setVisible(!shown.isEmpty());
}

void LockTime::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        redraw();
}

} // namespace quelby
