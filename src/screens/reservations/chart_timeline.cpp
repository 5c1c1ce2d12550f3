#include "screens/reservations/chart_timeline.h"

#include "models/pos_opening_hours.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby {

int ChartScale::wholeHours(const QDateTime &from, const QDateTime &to)
{
    return int(from.secsTo(to) / 3600);
}

std::optional<ChartScale> ChartScale::of(
    const std::optional<PosRestaurant> &restaurant, const QDate &day, int bodyWidth)
{
    if (bodyWidth <= 0 || !restaurant)
        return std::nullopt;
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
    scale.hourWidth = double(bodyWidth - 2 * kMargin - kTableColumn) / scale.hours;
    if (scale.hourWidth <= 0)
        return std::nullopt;
    return scale;
}

QStringList ChartScale::labels() const
{
    QStringList out;
    for (int i = 0; i < hours; ++i)
        out.append(start.addSecs(qint64(i) * 3600).toString(u"HH"_s));
    return out;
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
    const ChartScale &s = _options.scale;
    const double x = s.x(item.start);
    const double w = double(item.start.secsTo(item.end)) * s.hourWidth / 3600.0;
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
    if (_options.label) {
        for (int i = 0; i < s.hours; ++i) {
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
        if (item.row < 0 || !item.paint)
            continue;
        const QRectF box = itemRect(item);
        if (!box.intersects(exposed))
            continue;
        painter.save();
        painter.setClipRect(box.intersected(QRectF(rect())));
        item.paint(painter, box);
        painter.restore();
    }
}

void ChartTimeline::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    for (auto it = _items.crbegin(); it != _items.crend(); ++it) {
        if (it->row < 0 || !it->onTap)
            continue;
        if (itemRect(*it).contains(event->position())) {
            const auto tap = it->onTap;
            tap();
            return;
        }
    }
}

} // namespace quelby
