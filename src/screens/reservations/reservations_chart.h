#pragma once

#include "models/pos_reservation.h"
#include "screens/reservations/chart_timeline.h"

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>

class QTimer;

namespace quelby {

class Clock;
class ProviderTree;

// What every reservation bar of one chart draws with, made once for the
// chart rather than at each bar's paint: the fonts, their line height and
// the person icon.
struct ChartBarLook
{
    QFont bold;
    QFont plain;
    int line = 0;
    QPixmap person;
    static std::shared_ptr<const ChartBarLook> make(qreal devicePixelRatio);
};

// A reservation's bar: start time, guest name and guest count on a light
// green ground (deeper for online bookings), its status colour along the
// bottom.
struct ChartItem
{
    PosReservation reservation;
    QString time; // "HH:mm" of the start; empty when it does not parse
    std::shared_ptr<const ChartBarLook> look;
    void paint(QPainter &painter, const QRectF &box) const;
    QColor background() const;
};

// An open order's bar on today's chart: from its creation to the moment the
// chart was built, with the creation time fading out at the bar's end.
struct ChartItemOrder
{
    QString orderId;
    QString tableId;
    QString time; // "HH:mm" of its creation
    void paint(QPainter &painter, const QRectF &box) const;
};

// The hour label of the chart's header: "HH" in a 40 by 30 box at the start
// of its hour.
struct ChartHourHeader
{
    static void paint(QPainter &painter, const QRectF &cell, const QDateTime &moment);
};

// One cell of the table column: the heading "Table" over a black line, or
// a table's name and area over a grey line.
class ChartTableHeader : public QWidget
{
    Q_OBJECT
public:
    ChartTableHeader(int height, const QColor &line, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return _text; }
    static void paint(QPainter &painter, const QRect &cell, const QString &text, const QColor &line);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    QColor _line;
};

// The red line of the current moment across the header (with its time) or
// the rows. It moves each minute and hides, for good, once the moment is off
// the axis.
class ChartCurrentTimeLine : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBoxWidth = 100;

    // `originX`: where the axis starts in the parent.
    ChartCurrentTimeLine(
        const ChartScale &scale, const Clock &clock, bool withLabel, int originX, QWidget *parent = nullptr);

    void calcLinePosition();
    bool isLineShown() const { return _shown; }
    // The moment's place on the axis.
    double lineX() const { return _x; }
    QString label() const { return _label; }
    bool isTimerActive() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    ChartScale _scale;
    const Clock &_clock;
    bool _withLabel;
    int _originX;
    bool _shown = false;
    double _x = 0;
    QString _label;
    QTimer *_timer;
};

// The hour-by-table chart of one day: a fixed header with the hours, then
// one row per table of an area with its reservation bars and, today, its
// open order's bar; rows scroll under the header.
class ReservationsChart : public QWidget
{
    Q_OBJECT
public:
    ReservationsChart(ProviderTree &providers, const ChartScale &scale, const QDate &day,
        const QList<PosReservation> &reservations, QWidget *parent = nullptr);

    const ChartScale &scale() const { return _scale; }
    ChartTimeline *headerTimeline() const { return _header; }
    ChartTimeline *rowsTimeline() const { return _rows; }
    ChartCurrentTimeLine *headerLine() const { return _headerLine; }
    ChartCurrentTimeLine *rowsLine() const { return _rowsLine; }
    // The tables that have a row, top to bottom.
    QStringList tableIds() const { return _tableIds; }

    // The bars of a day on the axis of `scale`, reservations first, then
    // (today only) the open orders; exposed for the benchmark and the tests.
    static QList<ChartTimeline::Item> bars(ProviderTree &providers, const ChartScale &scale,
        const QStringList &tableIds, const QDate &day, const QList<PosReservation> &reservations,
        QWidget *context);
    // The tables that get a row: those of an area, in the cached order.
    static QStringList chartTables(const ProviderTree &providers);

private:
    void rebuild();

    ProviderTree &_providers;
    ChartScale _scale;
    QDate _day;
    QList<PosReservation> _reservations;
    QStringList _tableIds;
    ChartTimeline *_header;
    ChartTimeline *_rows;
    QWidget *_tableColumn;
    ChartCurrentTimeLine *_headerLine;
    ChartCurrentTimeLine *_rowsLine;
};

// Measures the book's body and builds the chart of the shown day for its
// width; nothing while the body has no size or the day has no opening hours.
class ReservationsWrapper : public QWidget
{
    Q_OBJECT
public:
    ReservationsWrapper(ProviderTree &providers, QWidget *body, const QDateTime &shownDate,
        const QList<PosReservation> &reservations, QWidget *parent = nullptr);

    ReservationsChart *chart() const { return _chart; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();

    ProviderTree &_providers;
    QPointer<QWidget> _body;
    QDateTime _shownDate;
    QList<PosReservation> _reservations;
    int _builtWidth = -1;
    QPointer<ReservationsChart> _chart;
};

} // namespace quelby
