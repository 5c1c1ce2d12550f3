#include "screens/orders/order_age_cell.h"

#include "models/helpers/date_text.h"
#include "widget/theme.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// A stored local time without its offset names one instant, except in the
// hour that the clocks go back, which passes twice: then the pass nearest to
// now is meant (an age counts from a moment just gone, a countdown to one
// just ahead), where the zone's own pick would be an hour off.
QDateTime nearestPass(const QDateTime &local, const QDateTime &now)
{
    const LocalPasses passes = localPasses(local);
    return std::llabs(passes.last.secsTo(now)) < std::llabs(passes.first.secsTo(now)) ? passes.last
                                                                                      : passes.first;
}

} // namespace

OrderAgeCell::OrderAgeCell(const Clock &clock, QString dateText, bool countdown, QWidget *parent)
    : QWidget(parent)
    , _column(new QVBoxLayout(this))
    , _clock(clock)
    , _dateText(std::move(dateText))
    , _countdown(countdown)
{
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _column->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(&_timer, &QTimer::timeout, this, &OrderAgeCell::tick);
}

QString OrderAgeCell::hoursText()
{
    return tr("hour(s)");
}

QString OrderAgeCell::minutesText()
{
    return tr("min(s)");
}

QLabel *OrderAgeCell::addLine()
{
    auto *label = Theme::plainLabel(this);
    label->setTextFormat(Qt::PlainText);
    _column->addWidget(label);
    return label;
}

void OrderAgeCell::styleLine(QLabel *label, bool large, const QColor &color)
{
    label->setFont(Theme::font(large ? kLargeSize : kSmallSize));
    Theme::setLabelColor(label, color);
}

void OrderAgeCell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!_started)
        start();
}

void OrderAgeCell::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && _started)
        rebuild();
}

void OrderAgeCell::start()
{
    _started = true;
    _time = QDateTime::fromString(_dateText, u"yyyy-MM-dd HH:mm:ss"_s);
    // A text that does not read stands for the moment the cell starts.
    if (!_time.isValid())
        _time = _clock.now();
    else
        _time = nearestPass(_time, _clock.now());
    recompute();
}

void OrderAgeCell::tick()
{
    if (_started)
        recompute();
}

void OrderAgeCell::startTimer(int seconds)
{
    _timer.stop();
    _period = seconds;
    _timer.start(seconds * 1000);
}

void OrderAgeCell::recompute()
{
    const QDateTime now = _clock.now();
    _difference = _countdown ? now.secsTo(_time) : _time.secsTo(now);
    if (wholeDays() != 0) {
        _timer.stop();
        _period.reset();
    } else {
        const bool hourly = _countdown ? wholeHours() != 0 : wholeHours() > 0;
        if (hourly && (!_period || *_period < kHour)) {
            startTimer(kHour);
            rebuild();
            return;
        }
        if (wholeHours() == 0 && _period != kMinute)
            startTimer(kMinute);
    }
    rebuild();
}

} // namespace quelby
