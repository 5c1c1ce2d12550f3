/*
 * Shows the local time of the clock it is given in a label, driven by a timer that runs between
 * the show and hide events. A hidden label therefore costs no ticks.
 */
#include "screens/cash_shift/current_time.h"

#include "helpers/clock.h"
#include "widget/theme.h"

#include <QLocale>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quelby {

CurrentTime::CurrentTime(const Clock &clock, QWidget *parent)
    : QLabel(parent)
    , _clock(clock)
    , _timer(new QTimer(this))
{
    setTextFormat(Qt::PlainText);
    setFont(Theme::font(18, QFont::Bold));
    Theme::setLabelColor(this, Theme::text);
    _timer->setInterval(kTickMs);
    connect(_timer, &QTimer::timeout, this, &CurrentTime::refresh);
    refresh();
}

void CurrentTime::refresh()
{
    // The month's name follows the default locale of the date formatting.
    setText(QLocale().toString(_clock.now().toLocalTime(), u"d MMM yyyy HH:mm:ss"_s));
}

bool CurrentTime::isTicking() const
{
    return _timer->isActive();
}

void CurrentTime::showEvent(QShowEvent *event)
{
    // The text may be stale after a time hidden, and the first tick comes a full interval after
    // the start.
    refresh();
    _timer->start();
    QLabel::showEvent(event);
}

void CurrentTime::hideEvent(QHideEvent *event)
{
    _timer->stop();
    QLabel::hideEvent(event);
}

} // namespace quelby
