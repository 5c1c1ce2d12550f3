/*
 * Fills the stacked labels that show when an order was created and how old it is. The constructor
 * hides all but the clock time, then rebuild() picks the rest from the age. The accessors read the
 * labels themselves, so they report what the last rebuild() left.
 */
#include "screens/orders/order_time.h"

#include "widget/theme.h"

#include <QLabel>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace quelby {

OrderTime::OrderTime(const Clock &clock, const QString &created, QWidget *parent)
    : OrderAgeCell(clock, created, false, parent)
    , _day(addLine())
    , _clockTime(addLine())
    , _hours(addLine())
    , _minutes(addLine())
{
    styleLine(_day, true, Qt::black);
    styleLine(_hours, false, Theme::darkGrey);
    styleLine(_minutes, false, Theme::darkGrey);
    styleLine(_clockTime, true, Qt::black);
    _day->hide();
    _hours->hide();
    _minutes->hide();
}

QString OrderTime::dayText(const QDate &date)
{
    return QString::number(date.day()) + u' ' + QLocale::c().monthName(date.month(), QLocale::ShortFormat);
}

QStringList OrderTime::lines() const
{
    QStringList out;
    for (const QLabel *l : {_day, _clockTime, _hours, _minutes}) {
        // isHidden() reads the label's own flag, so this also works while the cell itself is not
        // on screen.
        if (!l->isHidden())
            out << l->text();
    }
    return out;
}

bool OrderTime::isTimeLarge() const
{
    return _clockTime->font().pixelSize() == kLargeSize;
}

void OrderTime::rebuild()
{
    const bool days = wholeDays() > 0;
    _day->setVisible(days);
    if (days)
        _day->setText(dayText(time().date()));
    _clockTime->setText(time().toString(u"HH:mm"_s));
    styleLine(_clockTime, !days, days ? Theme::darkGrey : QColor(Qt::black));
    const bool hours = wholeDays() == 0 && wholeHours() > 0;
    _hours->setVisible(hours);
    if (hours)
        _hours->setText(QString::number(wholeHours()) + u' ' + hoursText());
    // Relies on wholeHours() being the total, not the remainder of a day. At 90 minutes only the
    // hours line shows, with 1; under a minute neither does.
    const bool minutes = wholeHours() == 0 && wholeMinutes() > 0;
    _minutes->setVisible(minutes);
    if (minutes)
        _minutes->setText(QString::number(wholeMinutes()) + u' ' + minutesText());
}

} // namespace quelby
