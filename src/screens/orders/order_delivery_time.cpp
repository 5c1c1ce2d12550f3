/*
 * Shows a due time as stacked labels for the day, the clock time and the distance from now. The
 * base class parses the text on first show and calls rebuild() after it recomputes the difference,
 * which is positive while the time lies ahead. rebuild() derives visibility, size and colour from
 * that difference alone.
 */
#include "screens/orders/order_delivery_time.h"

#include "screens/orders/order_time.h"
#include "widget/theme.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace quelby {

OrderDeliveryTime::OrderDeliveryTime(const Clock &clock, const QString &deliveryDate, QWidget *parent)
    : OrderAgeCell(clock, deliveryDate, true, parent)
    , _day(addLine())
    , _clockTime(addLine())
    , _relative(addLine())
{
    _day->hide();
    _relative->hide();
}

QStringList OrderDeliveryTime::lines() const
{
    QStringList out;
    for (const QLabel *l : {_day, _clockTime, _relative}) {
        if (!l->isHidden())
            out << l->text();
    }
    return out;
}

QString OrderDeliveryTime::relative(qint64 amount, const QString &unit) const
{
    if (amount > 0)
        return tr("in") + u' ' + QString::number(amount) + u' ' + unit;
    return QString::number(-amount) + u' ' + unit + u' ' + tr("ago");
}

void OrderDeliveryTime::rebuild()
{
    const bool overdue = isOverdue();
    const QColor large = overdue ? Theme::red : QColor(Qt::black);
    const QColor small = overdue ? Theme::red : Theme::darkGrey;
    const bool days = wholeDays() != 0;
    _day->setVisible(days);
    styleLine(_day, true, large);
    if (days)
        _day->setText(OrderTime::dayText(time().date()));
    _clockTime->setText(time().toString(u"HH:mm"_s));
    styleLine(_clockTime, !days, days ? small : large);
    styleLine(_relative, false, small);
    // Division drops the fraction: 5400 s left reads "in 1 hour(s)", -300 s reads "5 min(s) ago",
    // and less than 60 s either way shows no line. From a full day on, neither branch holds and
    // the day label stands in.
    if (!days && wholeHours() != 0) {
        _relative->setText(relative(wholeHours(), hoursText()));
        _relative->show();
    } else if (wholeHours() == 0 && wholeMinutes() != 0) {
        _relative->setText(relative(wholeMinutes(), minutesText()));
        _relative->show();
    } else {
        _relative->hide();
    }
}

} // namespace quelby
