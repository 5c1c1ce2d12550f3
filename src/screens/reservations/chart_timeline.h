#pragma once

#include "models/pos_restaurant.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

namespace quelby {

// The time axis of one day's chart: from the opening moment of the day's
// weekday to its closing moment rounded up to the hour, split into whole
// hours that share the width left beside the table column.
struct ChartScale
{
    static constexpr int kMargin = 10;
    static constexpr int kTableColumn = 100;

    QDateTime start;
    QDateTime end;
    int hours = 0;
    double hourWidth = 0;

    // None when the restaurant is unknown, the weekday has no hours or is
    // disabled, the body has no width yet, or the window holds no whole hour
    // (shorter than one, or ending before it starts).
    static std::optional<ChartScale> of(
        const std::optional<PosRestaurant> &restaurant, const QDate &day, int bodyWidth);
    // Whole hours from `from` to `to`, truncated.
    static int wholeHours(const QDateTime &from, const QDateTime &to);

    double x(const QDateTime &moment) const { return double(start.secsTo(moment)) * hourWidth / 3600.0; }
    // The hour labels: "HH" of the start and each following whole hour.
    QStringList labels() const;
    // The full length of the axis in pixels (the control shows at most what
    // it is offered).
    double fullWidth() const { return x(end); }
};

// Places the stored local date-time texts of one chart on its axis, in
// whole seconds from the axis start. A QDateTime in local time asks the C
// library for the zone at each conversion, and the library checks the zone
// file every time: for a few hundred bars that alone took longer than a
// frame. The zone's offset is looked up once per calendar day instead; only
// a day on which it changes (a daylight-saving switch) goes the exact way
// through QDateTime.
class AxisSeconds
{
public:
    // A stored local date-time as its day and the seconds into that day.
    struct Stamp
    {
        QDate day;
        int seconds = 0;
        QString hhmm() const;
    };

    explicit AxisSeconds(const QDateTime &axisStart);

    // "yyyy-MM-dd HH:mm:ss" read by hand, any other stored form through
    // parseDateText; none for a text that is no date-time.
    static std::optional<Stamp> read(const QString &text);
    qint64 secondsTo(const Stamp &stamp);
    qint64 secondsTo(const QDateTime &moment) const { return _start.secsTo(moment); }

private:
    // The day's offset from UTC in seconds; none when it changes that day.
    std::optional<int> dayOffset(const QDate &day);

    QDateTime _start;
    Stamp _startStamp;
    int _startOffset = 0;
    QHash<qint64, std::optional<int>> _offsets;
};

// The painted timeline control: a label strip over rows 60 pixels high, the
// items placed by their start and end on the axis, everything clipped to
// its own box. Taps go to the topmost item under the finger.
class ChartTimeline : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;

    struct Item
    {
        // Whole seconds from the axis start (see AxisSeconds).
        qint64 start = 0;
        qint64 end = 0;
        int row = -1; // -1: not shown
        QString key;
        std::function<void(QPainter &, const QRectF &)> paint {};
        std::function<void()> onTap {};
    };
    struct Options
    {
        ChartScale scale;
        int rows = 0;
        int stripHeight = 0;
        // Paints one hour's label into its strip cell.
        std::function<void(QPainter &, const QRectF &, const QDateTime &)> label {};
        QColor line {}; // along the strip's bottom; invalid: none
        QColor rowLine {}; // along each row's bottom; invalid: none
    };

    explicit ChartTimeline(Options options, QWidget *parent = nullptr);

    void setItems(QList<Item> items);
    const QList<Item> &items() const { return _items; }
    // Where an item lies in the control (before clipping).
    QRectF itemRect(const Item &item) const;
    const ChartScale &scale() const { return _options.scale; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Options _options;
    QList<Item> _items;
};

} // namespace quelby
