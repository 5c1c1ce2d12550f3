/*
 * Draws one day's reservations as bars on a grid of tables against hours, adding the orders that
 * occupy tables when the day is today. ReservationsWrapper derives a scale from the body's width
 * and builds a new ReservationsChart when that width changes. Within a chart the scale stays
 * fixed, and rebuild() refreshes names, rows and bars when restaurant or order data change. bars()
 * turns records into timeline items that carry their own painting and tap actions, while
 * ChartCurrentTimeLine lays a red line over both the header and the rows.
 */
#include "screens/reservations/reservations_chart.h"

#include "helpers/clock.h"
#include "models/helpers/date_text.h"
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/functions/functions_list.h"
#include "screens/reservations/reservation_open.h"
#include "screens/reservations/reservation_texts.h"
#include "widget/assets.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"
#include "widget/order_screen_arg.h"
#include "widget/route_names.h"
#include "widget/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr int kHeaderHeight = 51;
// Together with the hour strip this fills the header exactly: 20 + (30 + 1) = 51. The time label
// of the current-time line is painted in this space above the strip.
constexpr int kHeaderSpace = 20;
constexpr int kStripHeight = 30;
const QColor kRowLine {0xB9, 0xBE, 0xBD};

// The table column of the rows: one painted cell per table.
class TableColumn : public QWidget
{
public:
    TableColumn(QStringList texts, QWidget *parent = nullptr)
        : QWidget(parent)
        , _texts(std::move(texts))
    {
        // The extra pixel on top matches the top margin of the rows' box in ReservationsChart.
        // Both must change together, or names and bars drift apart.
        setFixedSize(ChartScale::kTableColumn, 1 + int(_texts.size()) * ChartTimeline::kRowHeight);
    }
    void setTexts(QStringList texts)
    {
        _texts = std::move(texts);
        setFixedHeight(1 + int(_texts.size()) * ChartTimeline::kRowHeight);
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // Only the rows touched by the exposed area are painted. Subtracting 1 undoes the top
        // pixel, and the bounds keep the index inside `_texts`; with no texts `last` is -1 and the
        // loop does not run.
        const int first = qMax(0, (event->rect().top() - 1) / ChartTimeline::kRowHeight);
        const int last
            = qMin(int(_texts.size()) - 1, (event->rect().bottom() - 1) / ChartTimeline::kRowHeight);
        for (int i = first; i <= last; ++i) {
            ChartTableHeader::paint(painter,
                QRect(0, 1 + i * ChartTimeline::kRowHeight, width(), ChartTimeline::kRowHeight), _texts[i],
                kRowLine);
        }
    }

private:
    QStringList _texts;
};

} // namespace

// ---- bars

QColor ChartItem::background() const
{
    return ReservationTexts::isOnline(reservation) ? Theme::lightGreen : Theme::paleGreen;
}

// Builds the fonts, line height and icon once, so that bars() can share them among its reservation
// bars instead of making them for each bar on each paint. The pixel ratio is fixed here as well,
// so the icon suits the screen the context was on at that time.
std::shared_ptr<const ChartBarLook> ChartBarLook::make(qreal devicePixelRatio)
{
    auto look = std::make_shared<ChartBarLook>();
    look->bold = Theme::font(12, QFont::DemiBold);
    look->plain = Theme::font(12);
    // The bold font's height serves as the step for the plain lines too.
    look->line = QFontMetrics(look->bold).height();
    look->person = Assets::pixmap(u"person"_s, QSize(12, 12), devicePixelRatio, Theme::text);
    return look;
}

void ChartItem::paint(QPainter &painter, const QRectF &box) const
{
    // One pixel is left free at the top, so the row line above stays visible.
    const QRectF bar = box.adjusted(0, 1, 0, 0);
    painter.fillRect(bar, background());
    painter.fillRect(QRectF(bar.left(), bar.bottom() - 3, bar.width(), 3),
        ReservationTexts::statusColor(reservation.status));
    // The bottom inset of 6 is the 3 pixels of the status strip plus 3 of padding.
    const QRectF inner = bar.adjusted(3, 3, -3, -6);
    const int line = look->line;
    painter.setPen(Theme::text);
    painter.setFont(look->bold);
    painter.drawText(
        QRectF(inner.left(), inner.top(), inner.width(), line), Qt::AlignLeft | Qt::TextSingleLine, time);
    painter.setFont(look->plain);
    painter.drawText(QRectF(inner.left(), inner.top() + line, inner.width(), line), Qt::AlignLeft,
        painter.fontMetrics().elidedText(reservation.name, Qt::ElideRight, int(inner.width())));
    // The guest count is the third line. With a line height of 15 the time starts at 0, the name
    // at 15 and the icon at 32, measured from the top of the inner box.
    const QPointF at(inner.left(), inner.top() + 2 * line + 2);
    painter.drawPixmap(at, look->person);
    painter.drawText(QRectF(at.x() + 15, at.y() - 2, inner.width() - 15, line), Qt::AlignLeft,
        QString::number(reservation.guestCount));
}

void ChartItemOrder::paint(QPainter &painter, const QRectF &box) const
{
    const QRectF bar = box.adjusted(0, 1, 0, 0);
    painter.fillRect(bar, Theme::withOpacity(Theme::yellow, 0.3));
    painter.fillRect(QRectF(bar.left(), bar.bottom() - 2, bar.width(), 2), Theme::yellow);
    // The time fades out where the bar ends rather than being cut.
    QLinearGradient fade(bar.right() - 24, 0, bar.right(), 0);
    // Left of the gradient's start the first colour simply continues, so only the last 24 pixels
    // fade. A bar 12 pixels wide begins halfway through the fade, and its text is already half
    // transparent at the left edge.
    fade.setColorAt(0, kRowLine);
    fade.setColorAt(1, Theme::withOpacity(kRowLine, 0));
    painter.setPen(QPen(QBrush(fade), 1));
    painter.setFont(Theme::font(12, QFont::DemiBold));
    painter.drawText(bar.adjusted(3, 3, -3, -3), Qt::AlignLeft | Qt::AlignTop, time);
}

void ChartHourHeader::paint(QPainter &painter, const QRectF &cell, const QDateTime &moment)
{
    painter.setPen(Theme::text);
    painter.setFont(Theme::font(14, QFont::DemiBold));
    // Only the hour is written: 14:00 reads "14".
    painter.drawText(
        QRectF(cell.left(), cell.top(), 40, 30), Qt::AlignLeft | Qt::AlignVCenter, moment.toString(u"HH"_s));
}

// ---- ChartTableHeader

ChartTableHeader::ChartTableHeader(int height, const QColor &line, QWidget *parent)
    : QWidget(parent)
    , _line(line)
{
    setFixedSize(ChartScale::kTableColumn, height);
}

void ChartTableHeader::setText(const QString &text)
{
    _text = text;
    update();
}

void ChartTableHeader::paint(QPainter &painter, const QRect &cell, const QString &text, const QColor &line)
{
    painter.setPen(Theme::text);
    painter.setFont(Theme::font(13, QFont::DemiBold));
    const QRect box = cell.adjusted(4, 0, -4, -1);
    // The text may wrap, so it is elided to twice the cell's width, roughly two lines, rather than
    // to one.
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
        painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width() * 2));
    // QRect's bottom() is the last pixel row inside the cell, so the line stays within it. The box
    // above gives up that pixel.
    painter.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), line);
}

void ChartTableHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), _text, _line);
}

// ---- ChartCurrentTimeLine

ChartCurrentTimeLine::ChartCurrentTimeLine(
    const ChartScale &scale, const Clock &clock, bool withLabel, int originX, QWidget *parent)
    : QWidget(parent)
    , _scale(scale)
    , _clock(clock)
    , _withLabel(withLabel)
    , _originX(originX)
    , _timer(new QTimer(this))
{
    // The line lies over the bars, so taps have to pass through it to reach them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _timer->setInterval(60'000);
    connect(_timer, &QTimer::timeout, this, &ChartCurrentTimeLine::calcLinePosition);
    // The line belongs to no layout. It watches its parent's size in order to keep spanning the
    // full height.
    if (parent)
        parent->installEventFilter(this);
    calcLinePosition();
}

bool ChartCurrentTimeLine::isTimerActive() const
{
    return _timer->isActive();
}

// Places the line at the current time and decides whether it is shown at all. The timer runs only
// while the line is inside the scale; outside it, or when the scale has no width, the line hides
// and the minute ticks stop. Both ends of the scale count as inside.
void ChartCurrentTimeLine::calcLinePosition()
{
    const QDateTime now = _clock.now().toLocalTime();
    const int hours = ChartScale::wholeHours(_scale.start, _scale.end);
    if (std::ceil(hours * _scale.hourWidth) == 0 || now < _scale.start || now > _scale.end) {
        _timer->stop();
        _shown = false;
        hide();
        return;
    }
    const qint64 minutes = _scale.start.secsTo(now) / 60;
    // Whole hours and remaining minutes are added separately. From a start of 10:00, 12:30 is 150
    // minutes; with an hour 80 wide this gives 2 * 80 + 80 / 60 * 30 = 200.
    _x = double(minutes / 60) * _scale.hourWidth + _scale.hourWidth / 60 * double(minutes % 60);
    _label = now.toString(u"HH:mm"_s);
    _shown = true;
    place();
    show();
    raise();
    update();
    if (!_timer->isActive())
        _timer->start();
}

void ChartCurrentTimeLine::place()
{
    // `_x` is the centre of the line, so half the box is taken off. paintEvent() draws the red
    // stroke in the middle of the box, whose width leaves room for the label.
    const double left = roundDouble(_x - kBoxWidth / 2.0);
    if (QWidget *area = parentWidget())
        setGeometry(_originX + int(std::lround(left)), 0, kBoxWidth, area->height());
}

bool ChartCurrentTimeLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && _shown)
        place();
    // The event is only observed; the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void ChartCurrentTimeLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double centre = width() / 2.0;
    int top = 0;
    if (_withLabel) {
        painter.setPen(Theme::red);
        painter.setFont(Theme::font(12, QFont::DemiBold));
        const int labelHeight = painter.fontMetrics().height();
        painter.drawText(QRectF(0, 0, width(), labelHeight), Qt::AlignCenter, _label);
        // The stroke starts below the label, so it does not run through the digits.
        top = labelHeight;
    }
    painter.fillRect(QRectF(centre - 1, top, 2, height() - top), Theme::red);
}

// ---- ReservationsChart

QStringList ReservationsChart::chartTables(const ProviderTree &providers)
{
    QStringList ids;
    for (const PosTable &table : providers.restaurant().tables()) {
        // Tables without an area, or with the zero id as their area, get no row. The order of the
        // remaining ids is the order of the rows.
        if (table.areaId.isEmpty() || table.areaId == kZeroUuid)
            continue;
        ids.append(table.id);
    }
    return ids;
}

QList<ChartTimeline::Item> ReservationsChart::bars(ProviderTree &providers, const ChartScale &scale,
    const QStringList &tableIds, const QDate &day, const QList<PosReservation> &reservations,
    QWidget *context)
{
    const QDateTime now = providers.clock().now().toLocalTime();
    AxisSeconds axis(scale.start);
    const qint64 nowSeconds = axis.secondsTo(now);
    // A text that is no date-time stands for the current moment.
    const auto place = [&](const std::optional<AxisSeconds::Stamp> &stamp) {
        return stamp ? axis.secondsTo(*stamp) : nowSeconds;
    };
    // One look up of each table's row rather than a scan of the list per bar.
    QHash<QString, int> rowOf;
    rowOf.reserve(tableIds.size());
    // Going backwards lets the first position win if an id occurs twice, because insert()
    // overwrites: for rows 2 and 5 the 2 is written last and stays.
    for (int i = int(tableIds.size()) - 1; i >= 0; --i)
        rowOf.insert(tableIds[i], i);
    const auto look = ChartBarLook::make(context ? context->devicePixelRatioF() : 1.0);
    QList<ChartTimeline::Item> items;
    items.reserve(reservations.size());
    // A tap may come after the context is gone, so the closures hold a guarded pointer and check
    // it. The provider tree is held as a plain pointer and must outlive the items.
    QPointer<QWidget> where(context);
    ProviderTree *tree = &providers;
    for (const PosReservation &r : reservations) {
        const std::optional<AxisSeconds::Stamp> start = AxisSeconds::read(r.eventDate);
        // The bar is captured by value in its paint closure, so it does not depend on the loop's
        // variables. Its time text stays empty when the start cannot be read.
        ChartItem bar {r, start ? start->hhmm() : QString(), look};
        // A reservation whose table has no row gets -1. The key includes the table, so one
        // reservation listed on two tables yields two distinct keys.
        ChartTimeline::Item item {.start = place(start),
            .end = place(AxisSeconds::read(r.endDate)),
            .row = rowOf.value(r.tableId, -1),
            .key = (r.localId.isEmpty() ? QString::number(r.id) : r.localId) + u'_' + r.tableId,
            .paint = [bar](QPainter &p, const QRectF &box) { bar.paint(p, box); },
            .onTap =
                [where, tree, id = r.id, localId = r.localId] {
                    if (where)
                        ReservationOpen::details(where, *tree, id, localId);
                }};
        items.append(item);
    }
    OrdersProvider *orders = providers.dependent<OrdersProvider>();
    // Orders run up to now, so they belong only on today's chart.
    if (day != now.date() || !orders)
        return items;
    // Under the reservation role the order bars are still drawn, but a tap does not open the
    // order.
    const bool mayOpen = FunctionsList::actingRole() != Role::reservation;
    const QMap<QString, PosOrder> &occupied = orders->occupied();
    for (auto it = occupied.cbegin(); it != occupied.cend(); ++it) {
        if (it.key() == OrdersProvider::kEmpty)
            continue;
        const std::optional<AxisSeconds::Stamp> stamp = AxisSeconds::read(it->created);
        // Unlike a reservation, an order with an unreadable time is left out: standing at now, its
        // bar would have no length.
        if (!stamp)
            continue;
        const qint64 created = axis.secondsTo(*stamp);
        // A creation time at or after now would give an empty or reversed bar.
        if (created >= nowSeconds)
            continue;
        ChartItemOrder bar {it->id, it->tableId, stamp->hhmm()};
        ChartTimeline::Item item {.start = created,
            .end = nowSeconds,
            .row = rowOf.value(it->tableId, -1),
            .key = it->id,
            .paint = [bar](QPainter &p, const QRectF &box) { bar.paint(p, box); }};
        if (mayOpen) {
            item.onTap = [where, bar] {
                if (!where)
                    return;
                if (Navigator *navigator = Navigator::of(where))
                    navigator->push(routes::order, OrderScreenArg {bar.orderId, bar.tableId, std::nullopt});
            };
        }
        items.append(item);
    }
    return items;
}

ReservationsChart::ReservationsChart(ProviderTree &providers, const ChartScale &scale, const QDate &day,
    const QList<PosReservation> &reservations, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _scale(scale)
    , _day(day)
    , _reservations(reservations)
{
    setObjectName(u"ReservationsChart"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(
        ChartScale::kMargin, ChartScale::kMargin, ChartScale::kMargin, ChartScale::kMargin);
    column->setSpacing(0);

    auto *header = new QWidget;
    header->setFixedHeight(kHeaderHeight);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    auto *heading = new ChartTableHeader(kStripHeight + 1, Qt::black);
    headerRow->addWidget(heading, 0, Qt::AlignBottom);
    auto *hours = new QWidget;
    auto *hoursColumn = new QVBoxLayout(hours);
    hoursColumn->setContentsMargins(0, kHeaderSpace, 0, 0);
    hoursColumn->setSpacing(0);
    // The header has no rows, only the hour strip, and shares the scale of the rows below so that
    // the hours line up with the bars.
    _header = new ChartTimeline({.scale = scale,
        .rows = 0,
        .stripHeight = kStripHeight + 1,
        .label = &ChartHourHeader::paint,
        .line = Qt::black});
    hoursColumn->addWidget(_header, 0, Qt::AlignLeft);
    headerRow->addWidget(hours, 1);
    column->addWidget(header);
    followLanguage(heading, [heading] { heading->setText(tr("Table")); });

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A permanent bar keeps the room for the rows from changing as tables are added or removed.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *contentRow = new QHBoxLayout(content);
    contentRow->setContentsMargins(0, 0, 0, 0);
    contentRow->setSpacing(0);
    auto *tableColumn = new TableColumn({});
    _tableColumn = tableColumn;
    contentRow->addWidget(tableColumn, 0, Qt::AlignTop);
    auto *rowsBox = new QWidget;
    auto *rowsColumn = new QVBoxLayout(rowsBox);
    // This is the counterpart of the first pixel of TableColumn.
    rowsColumn->setContentsMargins(0, 1, 0, 0);
    rowsColumn->setSpacing(0);
    _rows = new ChartTimeline({.scale = scale, .rows = 0, .stripHeight = 0, .rowLine = kRowLine});
    rowsColumn->addWidget(_rows, 0, Qt::AlignLeft | Qt::AlignTop);
    rowsColumn->addStretch();
    contentRow->addWidget(rowsBox, 1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    const Clock &clock = providers.clock();
    // Both lines are shifted by the width of the table column, since their parents start at that
    // column and not at the time axis. Only the header's line carries the label; the other is a
    // child of the scrolled content and moves with it.
    _headerLine = new ChartCurrentTimeLine(scale, clock, true, ChartScale::kTableColumn, header);
    _rowsLine = new ChartCurrentTimeLine(scale, clock, false, ChartScale::kTableColumn, content);

    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &ReservationsChart::rebuild);
    if (OrdersProvider *orders = providers.dependent<OrdersProvider>())
        connect(orders, &OrdersProvider::changed, this, &ReservationsChart::rebuild);
    // The rows made above are empty; this first call fills them.
    rebuild();
}

// Refreshes the rows after a change of tables or orders. Names, row count and bars are all derived
// from the same `_tableIds`, so index i means the same table in each. The reservations remain
// those the chart was constructed with; showing others takes a new chart.
void ReservationsChart::rebuild()
{
    _tableIds = chartTables(_providers);
    QStringList texts;
    const RestaurantProvider &restaurant = _providers.restaurant();
    for (const QString &id : std::as_const(_tableIds)) {
        const PosTable &table = restaurant.tableMap()[id];
        const auto area = restaurant.areaMap().constFind(table.areaId);
        // A table "5" in an area "Hall" reads "5 - Hall".
        texts.append(
            area == restaurant.areaMap().constEnd() ? table.name : table.name + u" - "_s + area->name);
    }
    static_cast<TableColumn *>(_tableColumn)->setTexts(texts);
    // The rows' control keeps its options; a new count of rows rebuilds it.
    auto *old = _rows;
    _rows = new ChartTimeline(
        {.scale = _scale, .rows = int(_tableIds.size()), .stripHeight = 0, .rowLine = kRowLine});
    // The layout hands back the old widget's item, which is ours to delete.
    delete old->parentWidget()->layout()->replaceWidget(old, _rows);
    // The old control goes last, because its parent was needed to find the layout.
    delete old;
    _rows->setItems(bars(_providers, _scale, _tableIds, _day, _reservations, this));
    // The order bars have just been drawn up to now, so a visible line moves there too instead of
    // waiting for its next tick.
    if (_rowsLine && _rowsLine->isLineShown())
        _rowsLine->calcLinePosition();
}

// ---- ReservationsWrapper

ReservationsWrapper::ReservationsWrapper(ProviderTree &providers, QWidget *body, const QDateTime &shownDate,
    const QList<PosReservation> &reservations, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _body(body)
    , _shownDate(shownDate)
    , _reservations(reservations)
{
    setObjectName(u"ReservationsWrapper"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (_body)
        _body->installEventFilter(this);
    build();
}

bool ReservationsWrapper::eventFilter(QObject *watched, QEvent *event)
{
    // Changes of height alone are ignored, since the scale depends on the width.
    if (watched == _body && event->type() == QEvent::Resize && _body->width() != _builtWidth)
        build();
    return QWidget::eventFilter(watched, event);
}

// Replaces the chart for the body's current width. A chart cannot be rescaled because its scale is
// given at construction, so a new width means a new chart.
void ReservationsWrapper::build()
{
    const int width = _body ? _body->width() : 0;
    if (width == _builtWidth)
        return;
    // The width is noted before the scale is known. If there is no scale the wrapper stays empty,
    // and it tries again only once the width differs.
    _builtWidth = width;
    delete _chart;
    const std::optional<ChartScale> scale
        = ChartScale::of(_providers.restaurant().restaurant(), _shownDate.date(), width);
    if (!scale)
        return;
    _chart = new ReservationsChart(_providers, *scale, _shownDate.date(), _reservations);
    layout()->addWidget(_chart);
}

} // namespace quelby
