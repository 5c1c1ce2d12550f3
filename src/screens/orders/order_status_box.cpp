/*
 * Turns an order's status, kitchen state and ready-to-pay flag into an upper-case coloured label
 * with a bar, and its age into a line below them. stageOf alone decides label, fraction and
 * colour; rebuild shows its answer, and labelRoom measures the labels it can give, so the column
 * width follows the same texts. setStatus rebuilds only when one of the three inputs differs.
 */
#include "screens/orders/order_status_box.h"

#include "widget/color_time_line.h"
#include "widget/theme.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The shown label and both width measurements share this font; a label set in another one would no
// longer fit the measured room.
QFont labelFont()
{
    return Theme::font(OrderAgeCell::kSmallSize, QFont::Bold);
}

// The least width that shows a label on two lines at most, broken at a
// blank.
int twoLineWidth(const QString &label, const QFontMetrics &metrics)
{
    // Tries each blank as the break and keeps the smallest longer line. Words of 60, 40 and 50
    // with blanks of 5 need 160 on one line, 95 when cut after the first and 105 after the second,
    // so 95 is returned. A single word needs its full width.
    const QStringList words = label.split(u' ', Qt::SkipEmptyParts);
    int best = metrics.horizontalAdvance(words.join(u' '));
    for (qsizetype cut = 1; cut < words.size(); ++cut) {
        const int first = metrics.horizontalAdvance(words.mid(0, cut).join(u' '));
        const int second = metrics.horizontalAdvance(words.mid(cut).join(u' '));
        best = std::min(best, std::max(first, second));
    }
    return best;
}

// The label broken at blanks into lines no wider than `room`. A long status
// ("PRONTO PER IL PAGAMENTO") takes two lines rather than the room of the
// row's action button; the breaks are made here, so that the cell's height
// follows the lines without asking the row's layout for a height at each
// width.
QString brokenLabel(const QString &label, const QFontMetrics &metrics, int room)
{
    QStringList lines;
    for (const QString &word : label.split(u' ', Qt::SkipEmptyParts)) {
        // Each line takes as many words as fit, so a room from labelRoom is enough for two lines.
        // A word wider than the room stays whole on a line of its own.
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last() + u' ' + word) <= room)
            lines.last() += u' ' + word;
        else
            lines.append(word);
    }
    return lines.join(u'\n');
}

} // namespace

OrderStatusBox::OrderStatusBox(const Clock &clock, OrderStatus status, OrderStatusKitchen kitchen,
    const QString &dateText, bool readyToPay, QWidget *parent)
    : OrderAgeCell(clock, dateText, false, parent)
    , _status(status)
    , _kitchen(kitchen)
    , _readyToPay(readyToPay)
    , _label(addLine())
    , _bar(new ColorTimeLine(0, Theme::red, this))
    , _clockTime(addLine())
    , _hours(addLine())
    , _minutes(addLine())
{
    _column->insertWidget(1, _bar);
    _bar->setMaximumWidth(120);
    _label->setFont(labelFont());
    for (QLabel *l : {_clockTime, _hours, _minutes}) {
        styleLine(l, false, Theme::darkGrey);
        l->hide();
    }
    rebuild();
}

OrderStatusBox::Stage OrderStatusBox::stageOf(OrderStatus status, OrderStatusKitchen kitchen, bool readyToPay)
{
    using K = OrderStatusKitchen;
    // The order of the tests matters: a paid order reads "Paid" even while its kitchen state is
    // delivery, and an unpaid one whose kitchen state is ready reads "Ready" even when it is ready
    // to pay. A status past paid with a new or processing kitchen state matches nothing and gets
    // the empty stage.
    const bool unpaid = enumCode(status) < enumCode(OrderStatus::paid);
    const bool paid = status == OrderStatus::paid;
    if (unpaid && kitchen == K::isNew && !readyToPay)
        return {tr("New"), 0.25, Theme::red};
    if (unpaid && kitchen == K::processing && !readyToPay)
        return {tr("Preparation"), 0.35, Theme::amber};
    if (unpaid && (kitchen == K::isNew || kitchen == K::processing) && readyToPay)
        return {tr("Ready to pay"), 0.75, Theme::yellow};
    if (paid)
        return {tr("Paid"), 0.9, Theme::main};
    if (kitchen == K::ready)
        return {tr("Ready"), 0.5, Theme::yellow};
    if (kitchen == K::delivery)
        return {tr("En route"), 0.75, Theme::main};
    if (kitchen == K::delivered)
        return {tr("Delivered"), 0.9, Theme::main};
    return {};
}

int OrderStatusBox::labelRoom()
{
    using K = OrderStatusKitchen;
    QStringList labels;
    for (const OrderStatus status : {OrderStatus::isNew, OrderStatus::paid}) {
        for (const K kitchen : {K::isNew, K::processing, K::ready, K::delivery, K::delivered}) {
            for (const bool readyToPay : {false, true})
                labels << stageOf(status, kitchen, readyToPay).label.toUpper();
        }
    }
    // Every row asks: the labels are measured again only when they are
    // others (another language).
    static QStringList measured;
    static int room = 0;
    // The list built above has 20 entries, so the empty list of the first call never matches and
    // the room is measured before it is returned.
    if (labels == measured)
        return room;
    const QFontMetrics metrics(labelFont());
    int widest = 0;
    for (const QString &label : std::as_const(labels))
        widest = std::max(widest, twoLineWidth(label, metrics));
    measured = labels;
    room = widest + 1;
    return room;
}

void OrderStatusBox::setStatus(OrderStatus status, OrderStatusKitchen kitchen, bool readyToPay)
{
    if (status == _status && kitchen == _kitchen && readyToPay == _readyToPay)
        return;
    _status = status;
    _kitchen = kitchen;
    _readyToPay = readyToPay;
    rebuild();
}

QString OrderStatusBox::labelText() const
{
    // The text, not its lines.
    return _label->isHidden() ? QString() : QString(_label->text()).replace(u'\n', u' ');
}

bool OrderStatusBox::hasBar() const
{
    return !_bar->isHidden();
}

QStringList OrderStatusBox::timeLines() const
{
    QStringList out;
    for (const QLabel *l : {_clockTime, _hours, _minutes}) {
        // isHidden asks about the line itself; isVisible would also be false while the row around
        // it is not shown.
        if (!l->isHidden())
            out << l->text();
    }
    return out;
}

void OrderStatusBox::rebuild()
{
    const Stage stage = stageOf(_status, _kitchen, _readyToPay);
    const bool shown = !stage.label.isEmpty();
    _label->setVisible(shown);
    _bar->setVisible(shown);
    if (shown) {
        _label->setText(brokenLabel(stage.label.toUpper(), QFontMetrics(labelFont()), labelRoom()));
        Theme::setLabelColor(_label, stage.color);
        // Going from "Ready to pay" to "Ready" keeps the yellow and only moves the bar from 0.75
        // to 0.5; going on to "En route" changes the colour and needs a new bar.
        if (stage.color != _barColor) {
            // The bar's colour is fixed at construction.
            delete _bar;
            _bar = new ColorTimeLine(stage.value, stage.color, this);
            _bar->setMaximumWidth(120);
            _column->insertWidget(1, _bar);
            _barColor = stage.color;
        } else {
            _bar->setFraction(stage.value);
        }
    }
    // Without a started age the time lines stay as they were, which after construction means
    // hidden.
    if (!isStarted())
        return;
    const bool days = wholeDays() > 0;
    _clockTime->setVisible(days);
    if (days)
        _clockTime->setText(time().toString(u"HH:mm"_s));
    // Only the largest unit is shown: an age of 90 minutes gives 1 hour and no minutes line, and
    // one under a minute gives no line at all.
    const bool hours = wholeDays() == 0 && wholeHours() > 0;
    _hours->setVisible(hours);
    if (hours)
        _hours->setText(QString::number(wholeHours()) + u' ' + hoursText());
    const bool minutes = wholeHours() == 0 && wholeMinutes() > 0;
    _minutes->setVisible(minutes);
    if (minutes)
        _minutes->setText(QString::number(wholeMinutes()) + u' ' + minutesText());
}

} // namespace quelby
