/*
 * Shows the pending orders or the active tables of the online mode, whichever tab the order
 * polling holds. The polling owns the orders and the tab; the screen asks for loads and tab
 * changes and redraws itself in refresh() when `changed` arrives. Cards and table rows are kept in
 * two pools and given new orders instead of being rebuilt at each poll. A press on one runs the
 * shared call into showDetail(), and closing the detail loads the orders again. Errors of the sync
 * provider come up as a dialog whose retry starts the same load.
 */
#include "screens/online/orders_api_screen.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "network/order_api.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/network_failure.h"
#include "screens/online/online_cart_controls.h"
#include "screens/online/online_controls.h"
#include "screens/online/online_navigation.h"
#include "screens/online/order_app_bar.h"
#include "screens/online/tables_api_screen_arg.h"
#include "sync/order_polling.h"
#include "sync/sync_provider.h"
#include "widget/assets.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/no_data.h"
#include "widget/route_names.h"
#include "widget/theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Shared by cards and table rows. It holds the three text lines of a card, 24 pixels each from 6
// down to 78.
constexpr int kCardHeight = 84;

// A count in the compact notation of the lists: 950, 1.2K, 3M.
QString compactCount(qint64 count)
{
    const auto scaled = [](double value, const QString &suffix) {
        // One decimal below 10 and none above, with a zero decimal cut off: 1200 gives 1.2K, 3000
        // gives 3K and 15400 gives 15K. The pattern takes a point or a comma because the locale
        // chooses the mark.
        return QLocale().toString(value, 'f', value < 10 ? 1 : 0).remove(QRegularExpression(u"[.,]0$"_s))
            + suffix;
    };
    if (count < 1000)
        return QLocale().toString(count);
    if (count < 1000000)
        return scaled(double(count) / 1000.0, u"K"_s);
    return scaled(double(count) / 1000000.0, u"M"_s);
}

void drawPicture(QPainter &painter, const QString &name, QPoint at, int side)
{
    // The picture is asked for at the device's pixel ratio, so `side` stays in logical pixels.
    painter.drawPixmap(at, Assets::pixmap(name, QSize(side, side), painter.device()->devicePixelRatioF()));
}

} // namespace

// ---- texts

QString OnlineOrderTexts::title(const Order &order)
{
    if (order.orderType == 2)
        return OrdersApiScreen::tr("Delivery") + u" "_s + order.formatOrderNumber();
    if (order.orderType == 1)
        return OrdersApiScreen::tr("Pick-up order") + u" "_s + order.formatOrderNumber();
    // For other types the order's own title is used; it may be empty, and the card then moves its
    // lines down.
    return order.title;
}

QString OnlineOrderTexts::itemsCount(qint64 count)
{
    // Negative counts are treated like zero.
    if (count <= 0)
        return OrdersApiScreen::tr("no items");
    if (count == 1)
        return OrdersApiScreen::tr("1 item");
    return compactCount(count) + OrdersApiScreen::tr(" items");
}

QString OnlineOrderTexts::minutes(const QString &timeText)
{
    // Whatever unit word an earlier language left, the text ends in exactly
    // one unit word of the active language.
    QString bare = timeText.trimmed();
    for (const QString &unit : {u"min(s)"_s, u"mins"_s, u"min"_s}) {
        if (bare.endsWith(unit)) {
            bare.chop(unit.size());
            bare = bare.trimmed();
            // Only one unit is cut: "12 mins" becomes "12" and then gets the active language's
            // word.
            break;
        }
    }
    return bare + u" "_s + OrdersApiScreen::tr("min(s)");
}

QString OnlineOrderTexts::pending(qint64 ordersCount)
{
    // The second argument of tr() lets translators give the same source word two forms; a count of
    // 0 takes the one for a single order.
    return QString::number(ordersCount) + u" "_s
        + (ordersCount > 1 ? OrdersApiScreen::tr("pendng", "several orders")
                           : OrdersApiScreen::tr("pendng", "one order"));
}

// ---- OnlineOrderCard

OnlineOrderCard::OnlineOrderCard(
    const Order &order, OnlineOrderCall call, bool isHistory, ProviderTree &providers, QWidget *parent)
    : QAbstractButton(parent)
    , _order(order)
    , _isHistory(isHistory)
    , _providers(providers)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kCardHeight);
    connect(this, &QAbstractButton::clicked, this, [this, call = std::move(call)] {
        // The order is read at the time of the click, so a card that was given another order by
        // setOrder() opens the new one.
        if (call)
            call(_order.id, _order.tableId);
    });
    // The texts are drawn from the restaurant's integration as it is now.
    connect(&_providers.restaurant(), &RestaurantProvider::changed, this, qOverload<>(&QWidget::update));
}

void OnlineOrderCard::setOrder(const Order &order)
{
    // Each poll hands over the orders again; an equal one needs no repaint.
    if (order == _order)
        return;
    _order = order;
    update();
}

QSize OnlineOrderCard::sizeHint() const
{
    return {320, kCardHeight};
}

// Chooses the words for one card from the order and the restaurant's current integration, apart
// from the painting. It runs on each paint, so a repaint is enough after a change of language or
// restaurant.
OnlineOrderCard::Texts OnlineOrderCard::texts() const
{
    const std::optional<PosRestaurant> &restaurant = _providers.restaurant().restaurant();
    const bool payOnline
        = restaurant && restaurant->integration == RestaurantIntegration::onlinePaymentWithPOS;
    const bool readyToPay = _order.status == OrderStatus::ready2pay;
    Texts t;
    t.title = OnlineOrderTexts::title(_order);
    t.code = OrdersApiScreen::tr("Order #") + u" "_s + _order.code;
    // The waiting time gives way to "Pending payment" only for a live order that is not ready to
    // pay in a restaurant with online payment. History shows its time text as it came, without a
    // minutes unit.
    if (_isHistory || !payOnline || readyToPay) {
        t.time = _isHistory ? _order.timeText : OnlineOrderTexts::minutes(_order.timeText);
    } else {
        t.time = OrdersApiScreen::tr("Pending payment");
        t.timeBold = true;
    }
    // The item count with its bag appears only when the order is not ready to pay and payment is
    // not online; otherwise the payment method takes the place. An order ready to pay therefore
    // shows its method with either integration.
    if (!readyToPay && !payOnline) {
        t.bag = true;
        t.right = OnlineOrderTexts::itemsCount(_order.itemsCount);
    } else {
        t.right = PaymentBlock::paymentLabel(_order.paymentMethod);
        t.rightBold = true;
    }
    t.start = _order.startTime;
    return t;
}

void OnlineOrderCard::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        update();
}

void OnlineOrderCard::paintEvent(QPaintEvent *)
{
    const Texts t = texts();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(underMouse() ? Theme::paleGreen : QColor(Qt::white));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -1), 10, 10);
    const QColor fill = OnlineOrderStatusBox::colorOf(_order.status);
    // A status without a valid colour gets no bar. The bar is 39 pixels high and centred, which
    // puts its top at 22.5 in a card of 84.
    if (fill.isValid()) {
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(14, (height() - 39) / 2.0, 10, 39), 5, 5);
    }

    // The right-hand column, 50 pixels from the edge.
    const QFont regular = Theme::font(15);
    const QFont bold = Theme::font(15, QFont::Bold);
    const int right = width() - 50;
    const QFontMetrics rightMetrics(t.rightBold ? bold : regular);
    // The bag takes 18 pixels and a gap of 4. The width is measured with the font the text is
    // drawn in, since bold text is wider.
    const int rightWidth = rightMetrics.horizontalAdvance(t.right) + (t.bag ? 22 : 0);
    const int rightTop = 18;
    painter.setPen(Theme::navy);
    if (t.bag)
        drawPicture(painter, u"bag"_s, QPoint(right - rightWidth, rightTop + 1), 18);
    painter.setFont(t.rightBold ? bold : regular);
    painter.drawText(
        QRect(right - rightWidth, rightTop, rightWidth, 22), Qt::AlignRight | Qt::AlignVCenter, t.right);
    painter.setFont(regular);
    painter.setPen(Theme::darkGrey);
    painter.drawText(QRect(right - 200, rightTop + 26, 200, 22), Qt::AlignRight | Qt::AlignVCenter, t.start);

    // The left-hand column after the status bar.
    const int left = 40;
    // The left texts end 16 pixels before the right column. In a card 320 wide with 60 pixels of
    // right text that leaves 270 - 60 - 16 - 40 = 154; the floor of 40 keeps the width positive on
    // narrow cards.
    const int room = qMax(40, right - rightWidth - 16 - left);
    // With a title the three lines start at 6, 30 and 54; without one the two lines start at 16
    // and 40, so they stay roughly centred.
    int y = t.title.isEmpty() ? 16 : 6;
    // Draws one elided line and moves `y` on by 24, so the order of the calls is the order on the
    // card. The indent narrows the room as well, which keeps the right edge where it was.
    const auto line = [&](const QString &text, const QFont &font, const QColor &color, int indent = 0) {
        painter.setFont(font);
        painter.setPen(color);
        const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, room - indent);
        painter.drawText(QRect(left + indent, y, room - indent, 24), Qt::AlignLeft | Qt::AlignVCenter, shown);
        y += 24;
    };
    if (!t.title.isEmpty())
        line(t.title, Theme::font(17, QFont::Medium), Theme::navy);
    line(t.code, regular, Theme::darkGrey);
    // Must come before the last line() call, which moves `y`; the offset of 3 centres the 18 pixel
    // picture in the 24 pixel line, and the indent of 22 leaves room for it.
    drawPicture(painter, u"wait"_s, QPoint(left, y + 3), 18);
    line(t.time, t.timeBold ? bold : regular, Theme::navy, 22);
}

// ---- StatusButton

StatusButton::StatusButton(const Order &order, std::function<void()> call, QWidget *parent)
    : QWidget(parent)
    , _order(order)
    , _button(new OnlineSmallButton({.onPressed = std::move(call), .fontSize = 14}))
{
    setFixedWidth(160);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_button);
    refresh();
}

void StatusButton::setOrder(const Order &order)
{
    _order = order;
    refresh();
}

// Ready to pay is tested first and shows the payment method in violet. Other states show the
// number of pending orders, green once paid and yellow otherwise.
void StatusButton::refresh()
{
    if (_order.status == OrderStatus::ready2pay) {
        _button->setText(PaymentBlock::paymentLabel(_order.paymentMethod));
        _button->setStyle(OnlineBtnStyle::violet);
        return;
    }
    _button->setText(OnlineOrderTexts::pending(_order.ordersCount));
    _button->setStyle(_order.status == OrderStatus::paid ? OnlineBtnStyle::green : OnlineBtnStyle::yellow);
}

void StatusButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The label is stored in the button as translated text, so it has to be set again, not just
    // repainted.
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

// ---- TableItemOut

TableItemOut::TableItemOut(const Order &order, OnlineOrderCall call, QWidget *parent)
    : QAbstractButton(parent)
    , _order(order)
    , _call(std::move(call))
    , _title(Theme::label(QString(), 17, Theme::navy, QFont::Medium))
    , _subtitle(Theme::label(QString(), 15, Theme::darkGrey))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kCardHeight);
    QPointer<TableItemOut> self(this);
    // The status button takes its own clicks, so it is given the same action as the row; a press
    // on either opens the same detail.
    _status = new StatusButton(order, [self] {
        if (self)
            self->toOrder();
    });
    for (QLabel *label : {_title, _subtitle}) {
        // Lets presses on the texts reach the row underneath. The ignored width hint keeps a long
        // title from widening the row beyond the list.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch();
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    texts->addStretch();
    auto *row = new QHBoxLayout(this);
    // The hidden status box keeps its room: 14 + 10 + 16.
    row->setContentsMargins(40, 0, 50, 0);
    row->setSpacing(12);
    row->addLayout(texts, 1);
    row->addWidget(_status, 0, Qt::AlignVCenter);
    connect(this, &QAbstractButton::clicked, this, &TableItemOut::toOrder);
    refresh();
}

void TableItemOut::setOrder(const Order &order)
{
    if (order == _order)
        return;
    _order = order;
    // The status button keeps its own copy of the order and must be updated together with the row.
    _status->setOrder(order);
    refresh();
}

void TableItemOut::toOrder()
{
    if (!_call)
        return;
    // A table opens as a whole; pick-up and delivery orders open alone.
    if (_order.orderType == 1 || _order.orderType == 2)
        _call(_order.id, _order.tableId);
    else
        _call(QString(), _order.tableId);
}

void TableItemOut::refresh()
{
    _title->setText(OnlineOrderTexts::title(_order));
    // The same types that open alone show their order code; other rows show a fixed count of one
    // person.
    if (_order.orderType == 1 || _order.orderType == 2)
        _subtitle->setText(OrdersApiScreen::tr("Order #") + u" "_s + _order.code);
    else
        _subtitle->setText(u"1 "_s + OrdersApiScreen::tr("person"));
}

QString TableItemOut::titleText() const
{
    return _title->text();
}

QString TableItemOut::subtitleText() const
{
    return _subtitle->text();
}

QSize TableItemOut::sizeHint() const
{
    return {320, kCardHeight};
}

void TableItemOut::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

void TableItemOut::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(underMouse() ? Theme::paleGreen : QColor(Qt::white));
    // Only the background is painted here; the labels and the status button are child widgets and
    // draw themselves on top.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -1), 10, 10);
}

// ---- OrdersApiScreen

OrdersApiScreen::OrdersApiScreen(ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _title(Theme::label(QString(), 18, Qt::white))
    , _cut(new ListCutNote)
    , _content(new QStackedWidget)
    , _loading(new QWidget)
    , _empty(new NoData({.text = u" "_s, .icon = u"receipt"_s}))
    , _scroll(new QScrollArea)
    , _list(nullptr)
{
    logd(u"OrdersScreen initState"_s);
    QPointer<OrdersApiScreen> self(this);
    // The bar's handlers hold a guarded pointer to the screen, so a late press does nothing once
    // the screen is gone.
    _bar = new OrderAppBar(
        providers,
        [self](ApiTabs tab) {
            if (self)
                self->tabPress(tab);
        },
        [self] {
            if (self)
                UserDrawer::open(self, self->_providers);
        });
    auto *strip = new QWidget;
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setObjectName(u"onlineTitle"_s);
    strip->setStyleSheet(u"#onlineTitle { background: #2C5C5D; }"_s);
    strip->setFixedHeight(50);
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(38, 0, 16, 0);
    stripRow->addWidget(_title);

    auto *loadingColumn = new QVBoxLayout(_loading);
    loadingColumn->addWidget(new Loader, 0, Qt::AlignCenter);
    auto *listHolder = new QWidget;
    _list = new QVBoxLayout(listHolder);
    _list->setContentsMargins(16, 12, 16, 12);
    _list->setSpacing(8);
    // The stretch stays the last item of the list and pushes a few rows to the top; refresh()
    // inserts new rows in front of it.
    _list->addStretch();
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidget(listHolder);
    // The three pages are loading, empty and list; refresh() is what switches between them, and
    // isLoading() and isEmptyShown() read the current one.
    _content->addWidget(_loading);
    _content->addWidget(_empty);
    _content->addWidget(_scroll);

    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"ordersApiScreen"_s);
    setStyleSheet(u"#ordersApiScreen { background: %1; }"_s.arg(Theme::background.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar);
    column->addWidget(strip);
    column->addWidget(_cut);
    column->addWidget(_content, 1);

    OrderPolling *polls = providers.sync().polling();
    // Connected before the load below is started, so that its changes and errors are seen.
    connect(polls, &OrderPolling::changed, this, &OrdersApiScreen::refresh);
    connect(&providers.sync(), &SyncProvider::apiError, this, &OrdersApiScreen::handleError);
    followLanguage(this, [this] {
        _empty->setText(tr("No orders found"));
        refresh();
    });
    // The wait list was the last tab: come back to the orders once shown.
    if (polls->apiTab() == ApiTabs::queue) {
        // Deferred to the event loop, because setting the tab inside the constructor would act
        // before the screen is complete.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->tabPress(ApiTabs::orders);
        });
    }
    fireAndForget(polls->loadOrdersApi(true), u"OrdersApiScreen loadOrdersApi"_s);
}

QString OrdersApiScreen::titleText() const
{
    return _title->text();
}

bool OrdersApiScreen::isLoading() const
{
    return _content->currentWidget() == _loading;
}

bool OrdersApiScreen::isEmptyShown() const
{
    return _content->currentWidget() == _empty;
}

QList<OnlineOrderCard *> OrdersApiScreen::cards() const
{
    QList<OnlineOrderCard *> shown;
    for (OnlineOrderCard *card : _cards) {
        // isHidden() looks at the card's own state, so a card does not drop out merely because
        // another page of the stack is in front.
        if (!card->isHidden())
            shown.append(card);
    }
    return shown;
}

QList<TableItemOut *> OrdersApiScreen::tableRows() const
{
    QList<TableItemOut *> shown;
    for (TableItemOut *row : _rows) {
        if (!row->isHidden())
            shown.append(row);
    }
    return shown;
}

// Brings the title, the note on left out orders and the page in line with the polling. Loading is
// tested before the empty list, so "No orders found" does not show while an answer is awaited. On
// both of those early returns the pools are left as they are for the next list.
void OrdersApiScreen::refresh()
{
    const OrderPolling &polls = *_providers.sync().polling();
    const bool ordersTab = polls.apiTab() == ApiTabs::orders;
    _title->setText(ordersTab ? tr("Pending orders") : tr("Active tables"));
    // While loading, the number left out is passed as 0, so a figure from the previous list is not
    // shown.
    _cut->setCut(OrderApi::kMaxListedOrders, polls.apiLoading() ? 0 : polls.apiOrdersLeftOut());
    if (polls.apiLoading()) {
        _content->setCurrentWidget(_loading);
        return;
    }
    const QList<Order> &orders = polls.apiOrders();
    if (orders.isEmpty()) {
        _content->setCurrentWidget(_empty);
        return;
    }
    QPointer<OrdersApiScreen> self(this);
    const OnlineOrderCall call = [self](const QString &orderId, const QString &tableId) {
        if (self)
            self->showDetail(orderId, tableId);
    };
    // The controls already made are shown again with their new orders; only
    // the missing ones are made.
    const qsizetype wanted = orders.size();
    // Matches a pool to the orders by position. With 5 cards and 3 orders the first three get new
    // orders and the last two are deleted; with 3 cards and 5 orders two are made and added at the
    // end.
    const auto fill = [&](auto &pool, auto make) {
        for (qsizetype i = 0; i < wanted; ++i) {
            if (i < pool.size()) {
                pool.at(i)->setOrder(orders.at(i));
                pool.at(i)->show();
            } else {
                auto *made = make(orders.at(i));
                pool.append(made);
                // The index before the last item keeps the closing stretch below the new row.
                _list->insertWidget(_list->count() - 1, made);
            }
        }
        // Deleting a widget also takes it out of its layout, so the list needs no separate
        // removal.
        while (pool.size() > wanted)
            delete pool.takeLast();
    };
    if (ordersTab) {
        // Both kinds share one layout, so the other tab's widgets must go before this tab's are
        // filled in. Clearing the list after the deletion leaves no dangling pointers behind.
        qDeleteAll(_rows);
        _rows.clear();
        fill(_cards, [&](const Order &o) { return new OnlineOrderCard(o, call, false, _providers); });
    } else {
        qDeleteAll(_cards);
        _cards.clear();
        fill(_rows, [&](const Order &o) { return new TableItemOut(o, call); });
    }
    _content->setCurrentWidget(_scroll);
}

void OrdersApiScreen::tabPress(ApiTabs tab)
{
    // Nothing is redrawn here; the screen and its bar follow when the polling signals the change.
    _providers.sync().polling()->setApiTab(tab);
}

void OrdersApiScreen::showDetail(const QString &orderId, const QString &tableId)
{
    // Capturing `this` is sound because openOnlineDetail() runs the callback only while this
    // screen, passed as `from`, still exists.
    openOnlineDetail(this, orderId, tableId, [this] {
        // The orders already known are shown at once, and the load then brings what the detail may
        // have changed.
        refresh();
        fireAndForget(_providers.sync().polling()->loadOrdersApi(true), u"OrdersApiScreen back"_s);
    });
}

void OrdersApiScreen::handleError(const std::optional<NetworkException> &error)
{
    // The signal also comes without an error, and then there is nothing to show.
    if (!error)
        return;
    // The retry holds the provider tree and not the screen, so it does not depend on the screen
    // being alive when the button is pressed; the tree itself must be.
    ProviderTree *tree = &_providers;
    showOnlineFailure(this, *error,
        [tree] { fireAndForget(tree->sync().polling()->loadOrdersApi(true), u"OrdersApiScreen retry"_s); });
}

} // namespace quelby
