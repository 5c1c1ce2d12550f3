/*
 * Shows the time a kitchen line started and marks it once it runs past its limit. The first show
 * event fixes the start time, and compute() then derives the elapsed seconds, the late flag, the
 * timer's state and the label from it. Each timer tick repeats compute() until the line is late.
 */
#include "screens/kitchen/order_item_time.h"

#include "widget/assets.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Empty and malformed text both give no value, so callers choose their own fallback. "2024-05-01
// 12:30:00" is read; the same with a "T" in the middle is not.
std::optional<QDateTime> readDate(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QDateTime read = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!read.isValid())
        return std::nullopt;
    return read;
}

} // namespace

// The clock is kept by reference and has to outlive this widget.
OrderItemTime::OrderItemTime(
    const Clock &clock, QString startDate, QString endDate, qint64 limitMinutes, QWidget *parent)
    : QWidget(parent)
    , _clock(clock)
    , _startDate(std::move(startDate))
    , _endDate(std::move(endDate))
    , _limit(limitMinutes)
    , _sign(Theme::plainLabel(this))
    , _time(Theme::label({}, 16, kRunning, QFont::DemiBold))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(_sign);
    row->addWidget(_time);
    // Room for the whole time from the start, before it is first drawn.
    _time->setMinimumWidth(_time->fontMetrics().horizontalAdvance(u"00:00"_s) + 2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    _sign->setPixmap(Assets::pixmap(u"exclamation"_s, QSize(16, 16), devicePixelRatioF(), Theme::red));
    _sign->hide();
    _timer.setInterval(kIntervalMs);
    connect(&_timer, &QTimer::timeout, this, &OrderItemTime::tick);
}

void OrderItemTime::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    start();
}

void OrderItemTime::start()
{
    // Hiding and showing the widget again must not move the start, which matters when it came from
    // the clock for want of a readable start date.
    if (_created)
        return;
    _created = readDate(_startDate).value_or(_clock.now());
    compute();
}

void OrderItemTime::tick()
{
    if (!_created)
        start();
    else
        compute();
}

void OrderItemTime::compute()
{
    const QDateTime end = readDate(_endDate).value_or(_clock.now());
    _elapsed = _created->secsTo(end);
    const bool running = _endDate.isEmpty() && _limit > 0;
    // Whole minutes are compared: with a limit of 15, 959 seconds give 15 and are still in time,
    // 960 give 16 and are late. A line with any end date is never late.
    _overdue = running && _elapsed / 60 > _limit;
    // A late line stays late; a line that runs is checked again every minute
    // until then, however long its limit.
    if (running && !_overdue) {
        if (!_timer.isActive())
            _timer.start();
    } else {
        _timer.stop();
    }
    _time->setText(_created->toString(u"HH:mm"_s));
    Theme::setLabelColor(_time, color());
    _sign->setVisible(_overdue);
}

QString OrderItemTime::text() const
{
    return _time->text();
}

QColor OrderItemTime::color() const
{
    if (_overdue)
        return Theme::red;
    return _endDate.isEmpty() ? kRunning : kEnded;
}

} // namespace quelby
