/*
 * Fetches a restaurant's past orders and shows them in a scrolled list that reuses its cards. The
 * load awaits the orders, then the tables, turns both into summaries with day headers, stores them
 * in the screen and calls refresh, which picks one of three pages: loader, empty note or list. The
 * list keeps the summaries and their positions, and fills its pooled controls again on each
 * scroll, resize or new list. A tap goes from a card through the screen to the order's detail, and
 * coming back loads again. Callbacks and coroutines can outlast the screen, so they check a
 * guarded pointer before touching it.
 */
#include "screens/online/history_api_screen.h"

#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "network/order_api.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/network_failure.h"
#include "screens/online/online_cart_controls.h"
#include "screens/online/online_controls.h"
#include "screens/online/online_navigation.h"
#include "screens/online/orders_api_screen.h"
#include "screens/online/tables_api_screen_arg.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/no_data.h"
#include "widget/route_names.h"
#include "widget/theme.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

// The history's list, made for what is on screen only: the card of an
// order, and the day header with its line above the first order of a day,
// are placed for the entries the window shows and handed on to others as it
// scrolls. A history of thousands of orders thus opens and scrolls at the
// cost of one screenful, where a card per order made the opening grow with
// the square of the list. The column is the one a box layout gave: 16 at the
// sides, 12 below the last card, 8 between a header, its line and its card.
class HistoryRows : public QAbstractScrollArea
{
public:
    // One height per kind of control is measured here and used for the whole column, so the
    // positions count on cards of equal height whatever order they show.
    HistoryRows(OnlineOrderCall call, ProviderTree &providers)
        : _call(std::move(call))
        , _providers(providers)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setBackgroundRole(QPalette::Window);
        verticalScrollBar()->setSingleStep(20);
        // One of each, made now to measure the rows.
        _cardHeight = card(0)->sizeHint().height();
        _headerHeight = header(0)->sizeHint().height();
        _lineHeight = line(0)->minimumHeight();
        // The controls made for measuring stay in the pool, hidden, until place hands them to an
        // entry.
        hideFrom(0, 0);
    }

    // Adds up where each entry starts. With a header of 40, a line of 2 and a card of 100, an
    // entry with a day header takes 40 + 8 + 2 + 8 + 100 = 158, so the next one starts at 166; if
    // that is a bare card, the sum ends at 274 and the column is 274 - 8 + 12 = 278 high.
    void setOrders(const QList<Order> &orders)
    {
        _orders = orders;
        _tops.resize(orders.size());
        int y = 0;
        for (qsizetype i = 0; i < orders.size(); ++i) {
            _tops[i] = y;
            y += blockHeight(orders.at(i)) + kSpacing;
        }
        _height = orders.isEmpty() ? 0 : y - kSpacing + kBottom;
        // The orders and their tops must both be set by now: a changed range can move the scroll
        // bar, which calls place at once. The call to place below is still needed, since a bar
        // that does not move reports nothing.
        updateRange();
        place();
    }

    QList<OnlineOrderCard *> cards() const { return _cards.first(_cardsUsed); }

    QStringList headers() const
    {
        QStringList texts;
        for (qsizetype i = 0; i < _headersUsed; ++i)
            texts.append(_headers.at(i)->text());
        return texts;
    }

    // An index outside the list is ignored. The scroll bar holds the value within its range, so an
    // entry of the last screenful ends up lower than the top edge.
    void scrollTo(qsizetype index)
    {
        if (index >= 0 && index < _tops.size())
            verticalScrollBar()->setValue(_tops.at(index));
    }

protected:
    // The width sets how wide the rows are, the height how far the list scrolls and how many
    // entries are shown, so both steps are done again.
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        updateRange();
        place();
    }

    // The distances are not used: place works out positions from the scroll bar's value.
    void scrollContentsBy(int, int) override { place(); }

private:
    static constexpr int kSide = 16;
    static constexpr int kSpacing = 8;
    static constexpr int kBottom = 12;

    // Must add up the same steps as place does, or the rows would overlap or drift from their
    // tops. Section 0 means a card without a day header.
    int blockHeight(const Order &order) const
    {
        return (order.section != 0 ? _headerHeight + kSpacing + _lineHeight + kSpacing : 0) + _cardHeight;
    }

    // The furthest offset is what the viewport cannot hold: a column of 278 in a viewport of 200
    // scrolls from 0 to 78, and one that fits gets the range 0 to 0.
    void updateRange()
    {
        QScrollBar *bar = verticalScrollBar();
        bar->setPageStep(viewport()->height());
        bar->setRange(0, qMax(0, _height - viewport()->height()));
    }

    // Makes a card when the pool is one short. `at` may be at most the pool's size, so callers
    // have to ask in order from 0. The viewport is the parent and deletes the cards.
    OnlineOrderCard *card(qsizetype at)
    {
        if (at == _cards.size())
            _cards.append(new OnlineOrderCard(Order(), _call, true, _providers, viewport()));
        return _cards.at(at);
    }

    // A header and its line are made together, so both lists have the same length and one index
    // serves for the two.
    QLabel *header(qsizetype at)
    {
        if (at == _headers.size()) {
            QLabel *made = Theme::label(QString(), 16, Theme::navy, QFont::DemiBold, viewport());
            made->setObjectName(u"dayHeader"_s);
            made->setContentsMargins(14, 10, 0, 3);
            _headers.append(made);
            _lines.append(new VioletLine(viewport()));
        }
        return _headers.at(at);
    }

    // Asking for the header first makes the pair if it does not exist yet.
    VioletLine *line(qsizetype at)
    {
        header(at);
        return _lines.at(at);
    }

    // Places the entries the viewport shows; the controls no entry took hide.
    void place()
    {
        const int offset = verticalScrollBar()->value();
        const int bottom = offset + viewport()->height();
        const int width = viewport()->width() - 2 * kSide;
        // The last entry starting at or above the top edge, then each one
        // until the bottom edge.
        const auto after = std::upper_bound(_tops.cbegin(), _tops.cend(), offset);
        qsizetype cards = 0;
        qsizetype headers = 0;
        // With tops 0, 166 and 274 and an offset of 200, the search stops at index 2, so the loop
        // starts at 1, the entry cut by the top edge. For an empty list the start would be -1,
        // which qMax lifts to 0.
        for (qsizetype i = qMax<qsizetype>(0, after - _tops.cbegin() - 1);
             i < _tops.size() && _tops.at(i) < bottom; ++i) {
            const Order &order = _orders.at(i);
            // Negative for an entry that begins above the top edge: 166 - 200 = -34.
            int y = _tops.at(i) - offset;
            if (order.section != 0) {
                QLabel *title = header(headers);
                // The text is set at each placing, because a reused label still holds another
                // day's, and so a change of language needs no more than a new placing. The
                // translation belongs to the screen's context.
                title->setText(order.section == 1 ? HistoryApiScreen::tr("Today") : order.timeText);
                title->setGeometry(kSide, y, width, _headerHeight);
                title->show();
                y += _headerHeight + kSpacing;
                VioletLine *rule = line(headers);
                rule->setGeometry(kSide, y, width, _lineHeight);
                rule->show();
                y += _lineHeight + kSpacing;
                ++headers;
            }
            // Handing out from index 0 upwards keeps the used cards at the front of the pool, from
            // top to bottom, which is what cards() returns.
            OnlineOrderCard *shown = card(cards++);
            shown->setOrder(order);
            shown->setGeometry(kSide, y, width, _cardHeight);
            shown->show();
        }
        hideFrom(cards, headers);
    }

    // Keeps the spare controls instead of deleting them, so the pool grows no further than the
    // most entries shown at one time.
    void hideFrom(qsizetype cards, qsizetype headers)
    {
        _cardsUsed = cards;
        _headersUsed = headers;
        for (qsizetype i = cards; i < _cards.size(); ++i)
            _cards.at(i)->hide();
        for (qsizetype i = headers; i < _headers.size(); ++i) {
            _headers.at(i)->hide();
            _lines.at(i)->hide();
        }
    }

    OnlineOrderCall _call;
    ProviderTree &_providers;
    // Runs parallel to `_tops`: the same index means the same entry in both.
    QList<Order> _orders;
    QList<int> _tops; // of each entry's header, or its card, in the column
    // Height of the whole column in pixels with its bottom margin, 0 without orders.
    int _height = 0;
    int _cardHeight = 0;
    int _headerHeight = 0;
    int _lineHeight = 0;
    // The controls made so far, reused from the top of the viewport down.
    QList<OnlineOrderCard *> _cards;
    QList<QLabel *> _headers;
    QList<VioletLine *> _lines;
    // How many controls from the front of each pool are on show; those behind are hidden.
    qsizetype _cardsUsed = 0;
    qsizetype _headersUsed = 0;
};

// The other constructor builds the page as loaded and empty, so the flag is raised and the page
// chosen again before the load starts; otherwise the empty note would stand there until the
// answer.
HistoryApiScreen::HistoryApiScreen(ProviderTree &providers, QWidget *parent)
    : HistoryApiScreen(providers, QList<Order> {}, 0, parent)
{
    _loading = true;
    refresh();
    fireAndForget(loadOrders(), u"HistoryApiScreen _loadOrders"_s);
}

HistoryApiScreen::HistoryApiScreen(
    ProviderTree &providers, QList<Order> orders, qsizetype leftOut, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _orders(std::move(orders))
    , _leftOut(leftOut)
    , _loading(false)
    , _bar(new TableAppBar(providers))
    , _cut(new ListCutNote)
    , _content(new QStackedWidget)
    , _loader(new QWidget)
    , _empty(new NoData({.text = u" "_s, .icon = u"receipt"_s}))
    , _rows(nullptr)
{
    // The list keeps this callback, so it holds a guarded pointer and does nothing once the screen
    // is gone.
    QPointer<HistoryApiScreen> self(this);
    _rows = new HistoryRows(
        [self](const QString &orderId, const QString &tableId) {
            if (self)
                self->showDetail(orderId, tableId);
        },
        providers);
    build();
}

void HistoryApiScreen::build()
{
    auto *loaderColumn = new QVBoxLayout(_loader);
    loaderColumn->addWidget(new Loader, 0, Qt::AlignCenter);
    _content->addWidget(_loader);
    _content->addWidget(_empty);
    _content->addWidget(_rows);
    // A QWidget subclass paints a style sheet's background only with this attribute. The rule
    // names the object, so the colour does not pass on to the children.
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"historyApiScreen"_s);
    setStyleSheet(u"#historyApiScreen { background: %1; }"_s.arg(Theme::background.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar);
    column->addWidget(_cut);
    column->addWidget(_content, 1);
    followLanguage(this, [this] {
        _bar->setTitle(tr("Order history"));
        _empty->setText(tr("No orders found"));
    });
    refresh();
}

// Each flag falls once in the whole answer: orders from today, today, yesterday and last week get
// the sections 1, 0, 2 and 0. Only the first older order carries a date, even when later ones are
// of other days.
QList<Order> HistoryApiScreen::ordersOf(
    const QList<OrderOut> &answer, const QMap<QString, QString> &tableNames)
{
    QList<Order> orders;
    bool todayPending = true;
    bool olderPending = true;
    for (const OrderOut &out : answer) {
        Order order;
        // A table that is not in the map gives an empty title, as an order without a table does.
        order.title = out.tableId.isEmpty() ? QString() : tableNames.value(out.tableId);
        order.startTime = out.startTime;
        // "05-03-2024 13:40" becomes "05.03.2024", which place also uses as the day header of
        // section 2.
        order.timeText = out.created.section(u' ', 0, 0).replace(u'-', u'.');
        order.itemsCount = out.itemsCount;
        // A status this program does not know shows no colour.
        order.status
            = OptionalEnumConverter<OrderStatus>::fromJson(out.status).value_or(OrderStatus::canceled);
        order.paymentMethod = out.paymentMethod == 1 ? PosPaymentMethod::cash : PosPaymentMethod::card;
        order.ordersCount = 1;
        order.id = out.id;
        order.tableId = out.tableId;
        order.code = out.code;
        order.orderType = out.orderType;
        order.orderNumber = out.orderNumber;
        if (out.today) {
            order.section = todayPending ? 1 : 0;
            todayPending = false;
        } else {
            order.section = olderPending ? 2 : 0;
            olderPending = false;
        }
        orders.append(order);
    }
    return orders;
}

// Used for the first load, for a retry and after a detail page. It does not raise `_loading`, so a
// later load leaves the old list on show until the new one is ready.
QCoro::Task<> HistoryApiScreen::loadOrders()
{
    QPointer<HistoryApiScreen> self(this);
    RestaurantProvider &restaurants = _providers.restaurant();
    const QString restaurantId = restaurants.restaurant() ? restaurants.restaurant()->id : QString();
    try {
        auto listing = OrderApi::listOrdersHistory(restaurantId);
        const api_reply::Taken<OrderOut> answer = co_await std::move(listing);
        if (!self)
            co_return;
        auto tables = loadTablesApiOnce(restaurants);
        co_await std::move(tables);
        // Checked after each await, since the screen may have been closed while the answer was on
        // its way.
        if (!self)
            co_return;
        QMap<QString, QString> names;
        // Without a table list the map stays empty and the titles are blank, but the orders are
        // still shown.
        for (const TableInfo &table : restaurants.tablesApi().value_or(QMap<QString, TableInfo> {}))
            names.insert(table.id, table.name);
        _orders = ordersOf(answer.items, names);
        _leftOut = answer.leftOut;
        _loading = false;
        refresh();
    } catch (const std::exception &e) {
        // An answer that cannot be read, or that is another restaurant's,
        // fails as a server error does: the person is offered a retry.
        loge(u"HistoryApiScreen load failed"_s, e);
        if (!self)
            co_return;
        // Nothing was stored, so the page stays as it was: the loader after a failed first load,
        // the former list after a failed later one.
        showOnlineFailure(this, NetworkFailure::of(e), [self] {
            if (self)
                fireAndForget(self->loadOrders(), u"HistoryApiScreen retry"_s);
        });
    }
}

// The one place that chooses the page, so whoever changes the orders or `_loading` has to call it
// afterwards.
void HistoryApiScreen::refresh()
{
    _cut->setCut(_orders.size(), _loading ? 0 : _leftOut);
    if (_loading) {
        _content->setCurrentWidget(_loader);
        return;
    }
    // The list is not told about an empty history and keeps its former rows behind the note, which
    // is why cards() and headers() test for this case themselves.
    if (_orders.isEmpty()) {
        _content->setCurrentWidget(_empty);
        return;
    }
    _rows->setOrders(_orders);
    _content->setCurrentWidget(_rows);
}

bool HistoryApiScreen::isEmptyShown() const
{
    return _content->currentWidget() == _empty;
}

QList<OnlineOrderCard *> HistoryApiScreen::cards() const
{
    return _loading || _orders.isEmpty() ? QList<OnlineOrderCard *> {} : _rows->cards();
}

QStringList HistoryApiScreen::headers() const
{
    return _loading || _orders.isEmpty() ? QStringList {} : _rows->headers();
}

void HistoryApiScreen::scrollTo(qsizetype index)
{
    _rows->scrollTo(index);
}

// Placing the rows again translates "Today". While loading there are no rows to translate.
void HistoryApiScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && !_loading)
        refresh();
}

void HistoryApiScreen::showDetail(const QString &orderId, const QString &tableId)
{
    openOnlineDetail(
        this, orderId, tableId, [this] { fireAndForget(loadOrders(), u"HistoryApiScreen back"_s); });
}

} // namespace quelby
