/*
 * Lays a day's opening hours out as a horizontal axis and paints items in rows along it.
 * ChartScale::of() turns the opening hours and the available width into a start, a number of whole
 * hours and a width per hour. AxisSeconds turns date texts into seconds from an axis start, the
 * unit in which itemRect() places an item. ChartTimeline uses that same rectangle for painting and
 * for finding the tapped item, so what is seen and what reacts stay together.
 */
#include "screens/reservations/chart_timeline.h"

#include "models/helpers/date_text.h"
#include "models/pos_opening_hours.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby {

// A started hour is dropped: 10:00 to 22:30 is 45,000 seconds and gives 12. An end before the
// start gives zero or less.
int ChartScale::wholeHours(const QDateTime &from, const QDateTime &to)
{
    return int(from.secsTo(to) / 3600);
}

std::optional<ChartScale> ChartScale::of(
    const std::optional<PosRestaurant> &restaurant, const QDate &day, int bodyWidth)
{
    if (bodyWidth <= 0 || !restaurant)
        return std::nullopt;
    // Qt counts Monday as 1 and Sunday as 7, so the remainder moves only Sunday, to 0.
    const int weekday = day.dayOfWeek() % 7; // 0 Sunday ... 6 Saturday
    const auto entry = restaurant->restaurantOpeningHours.constFind(weekday);
    if (entry == restaurant->restaurantOpeningHours.constEnd() || entry->disabled)
        return std::nullopt;
    ChartScale scale;
    scale.start = entry->timeFrom.placeOn(day);
    scale.end = PosOpeningHours::getLastDateTime(*entry, QDateTime(day, QTime(0, 0)), true);
    scale.hours = wholeHours(scale.start, scale.end);
    // A window shorter than an hour, or one whose end lies before its start,
    // has no usable scale: the chart stays empty.
    if (!scale.start.isValid() || scale.hours < 1)
        return std::nullopt;
    // If 1200 pixels remain beside the margins and the table column, 12 hours get 100 each. A body
    // narrower than those gives zero or less and is refused below.
    scale.hourWidth = double(bodyWidth - 2 * kMargin - kTableColumn) / scale.hours;
    if (scale.hourWidth <= 0)
        return std::nullopt;
    return scale;
}

QStringList ChartScale::labels() const
{
    // One label for the beginning of each hour: 12 hours from 10:00 give "10" to "21", with none
    // for the closing hour.
    QStringList out;
    for (int i = 0; i < hours; ++i)
        out.append(start.addSecs(qint64(i) * 3600).toString(u"HH"_s));
    return out;
}

QString AxisSeconds::Stamp::hhmm() const
{
    return QTime::fromMSecsSinceStartOfDay(seconds * 1000).toString(u"HH:mm"_s);
}

AxisSeconds::AxisSeconds(const QDateTime &axisStart)
    : _start(axisStart)
    , _startStamp {axisStart.date(), axisStart.time().msecsSinceStartOfDay() / 1000}
    , _startOffset(axisStart.offsetFromUtc())
{ }

std::optional<AxisSeconds::Stamp> AxisSeconds::read(const QString &text)
{
    // The form every record writes; checked character by character so that
    // anything else still goes through the full reader below.
    if (text.size() == 19 && text[4] == u'-' && text[7] == u'-' && text[10] == u' ' && text[13] == u':'
        && text[16] == u':') {
        bool ok = true;
        // A character that is no digit clears ok but does not stop the loop; the meaningless
        // number is discarded by the test below.
        const auto number = [&](int from, int length) {
            int value = 0;
            for (int i = from; i < from + length; ++i) {
                const char16_t c = text[i].unicode();
                if (c < u'0' || c > u'9')
                    ok = false;
                value = value * 10 + (c - u'0');
            }
            return value;
        };
        const QDate day(number(0, 4), number(5, 2), number(8, 2));
        const QTime time(number(11, 2), number(14, 2), number(17, 2));
        if (ok && day.isValid() && time.isValid())
            return Stamp {day, time.msecsSinceStartOfDay() / 1000};
        // A text of this shape with a stray character or an impossible date, such as month 13,
        // ends here and is not passed to parseDateText().
        return std::nullopt;
    }
    const QDateTime parsed = parseDateText(text);
    if (!parsed.isValid())
        return std::nullopt;
    return Stamp {parsed.date(), parsed.time().msecsSinceStartOfDay() / 1000};
}

std::optional<int> AxisSeconds::dayOffset(const QDate &day)
{
    const auto known = _offsets.constFind(day.toJulianDay());
    // A stored entry may itself be empty, which means that the day's offset changes. Only a
    // missing entry leads to the calculation.
    if (known != _offsets.constEnd())
        return *known;
    // Equal offsets at both ends of the day allow plain arithmetic for it; different ones mark a
    // clock change within the day.
    const int first = QDateTime(day, QTime(0, 0)).offsetFromUtc();
    const int last = QDateTime(day, QTime(23, 59, 59)).offsetFromUtc();
    const std::optional<int> offset = first == last ? std::optional<int>(first) : std::nullopt;
    _offsets.insert(day.toJulianDay(), offset);
    return offset;
}

qint64 AxisSeconds::secondsTo(const Stamp &stamp)
{
    const std::optional<int> offset = dayOffset(stamp.day);
    // On a day with a clock change one offset does not fit all times, so the slower QDateTime
    // calculation is used.
    if (!offset)
        return _start.secsTo(QDateTime(stamp.day, QTime::fromMSecsSinceStartOfDay(stamp.seconds * 1000)));
    // Local wall-clock difference, corrected by how far the zone's offset
    // moved between the axis start and that day.
    const qint64 wall = (stamp.day.toJulianDay() - _startStamp.day.toJulianDay()) * 86'400
        + (stamp.seconds - _startStamp.seconds);
    // From 10:00 to 01:00 the next day, wall is 86,400 + 3,600 - 36,000 = 54,000 seconds. If the
    // later day's offset is 3,600 greater, an hour was skipped and 50,400 remain.
    return wall - (*offset - _startOffset);
}

ChartTimeline::ChartTimeline(Options options, QWidget *parent)
    : QWidget(parent)
    , _options(std::move(options))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMaximumWidth(int(std::ceil(_options.scale.fullWidth())));
    setFixedHeight(_options.stripHeight + _options.rows * kRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChartTimeline::setItems(QList<Item> items)
{
    _items = std::move(items);
    update();
}

QRectF ChartTimeline::itemRect(const Item &item) const
{
    // With 100 pixels an hour, an item from second 5400 to 9000 starts at 150 and is 100 wide. An
    // item that begins before the axis gets a negative x, and an end before the start gives width
    // zero, which is neither painted nor tapped.
    const double perSecond = _options.scale.hourWidth / 3600.0;
    const double x = double(item.start) * perSecond;
    const double w = double(item.end - item.start) * perSecond;
    return QRectF(x, _options.stripHeight + item.row * kRowHeight, qMax(0.0, w), kRowHeight);
}

QSize ChartTimeline::sizeHint() const
{
    return {int(std::ceil(_options.scale.fullWidth())), _options.stripHeight + _options.rows * kRowHeight};
}

void ChartTimeline::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRect(rect());
    const ChartScale &s = _options.scale;
    if (_options.label && s.hourWidth > 0) {
        // Only the hours whose cells meet the exposed strip: a repaint costs
        // what is visible, not the length of the day.
        const QRectF exposed = event->rect();
        // One spare hour is added on each side: at 100 pixels an hour, an exposed strip from 250
        // to 450 draws hours 1 to 5.
        const int first = int(std::clamp(std::floor(exposed.left() / s.hourWidth) - 1, 0.0, double(s.hours)));
        const int end = int(std::clamp(std::ceil(exposed.right() / s.hourWidth) + 1, 0.0, double(s.hours)));
        for (int i = first; i < end; ++i) {
            const QDateTime moment = s.start.addSecs(qint64(i) * 3600);
            painter.save();
            _options.label(painter, QRectF(s.x(moment), 0, s.hourWidth, _options.stripHeight), moment);
            painter.restore();
        }
    }
    if (_options.line.isValid())
        painter.fillRect(QRectF(0, _options.stripHeight - 1, width(), 1), _options.line);
    if (_options.rowLine.isValid()) {
        const int first = qMax(0, (event->rect().top() - _options.stripHeight) / kRowHeight);
        const int last
            = qMin(_options.rows - 1, (event->rect().bottom() - _options.stripHeight) / kRowHeight);
        for (int row = first; row <= last; ++row)
            painter.fillRect(
                QRectF(0, _options.stripHeight + (row + 1) * kRowHeight - 1, width(), 1), _options.rowLine);
    }
    const QRectF exposed = event->rect();
    for (const Item &item : std::as_const(_items)) {
        // A negative row takes an item out of both painting and tapping. One without a paint
        // function is not drawn but can still be tapped.
        if (item.row < 0 || !item.paint)
            continue;
        const QRectF box = itemRect(item);
        if (!box.intersects(exposed))
            continue;
        painter.save();
        // This replaces the clip set at the top, so the widget's own rectangle has to be applied
        // again; restore() brings the former clip back.
        painter.setClipRect(box.intersected(QRectF(rect())));
        item.paint(painter, box);
        painter.restore();
    }
}

void ChartTimeline::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // Runs backwards because later items are painted over earlier ones: the topmost gets the tap.
    // Items without onTap let it through to those beneath.
    for (auto it = _items.crbegin(); it != _items.crend(); ++it) {
        if (it->row < 0 || !it->onTap)
            continue;
        if (itemRect(*it).contains(event->position())) {
            // Called through a copy, since the handler may call setItems() and destroy the stored
            // function while it runs. For the same reason the iterator is not used afterwards.
            const auto tap = it->onTap;
            tap();
            return;
        }
    }
}

} // namespace quelby
