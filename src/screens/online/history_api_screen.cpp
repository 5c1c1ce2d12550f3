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

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

HistoryApiScreen::HistoryApiScreen(ProviderTree &providers, QWidget *parent)
    : HistoryApiScreen(providers, QList<Order> {}, parent)
{
    _loading = true;
    refresh();
    fireAndForget(loadOrders(), u"HistoryApiScreen _loadOrders"_s);
}

HistoryApiScreen::HistoryApiScreen(ProviderTree &providers, QList<Order> orders, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _orders(std::move(orders))
    , _loading(false)
    , _bar(new TableAppBar(providers))
    , _content(new QStackedWidget)
    , _loader(new QWidget)
    , _empty(new NoData({.text = u" "_s, .icon = u"receipt"_s}))
    , _listHolder(new QWidget)
    , _list(new QVBoxLayout(_listHolder))
{
    build();
}

void HistoryApiScreen::build()
{
    auto *loaderColumn = new QVBoxLayout(_loader);
    loaderColumn->addWidget(new Loader, 0, Qt::AlignCenter);
    _list->setContentsMargins(16, 0, 16, 12);
    _list->setSpacing(8);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(_listHolder);
    _content->addWidget(_loader);
    _content->addWidget(_empty);
    _content->addWidget(scroll);
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"historyApiScreen"_s);
    setStyleSheet(u"#historyApiScreen { background: %1; }"_s.arg(Theme::background.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar);
    column->addWidget(_content, 1);
    followLanguage(this, [this] {
        _bar->setTitle(tr("Order history"));
        _empty->setText(tr("No orders found"));
    });
    refresh();
}

QList<Order> HistoryApiScreen::ordersOf(
    const QList<OrderOut> &answer, const QMap<QString, QString> &tableNames)
{
    QList<Order> orders;
    bool todayPending = true;
    bool olderPending = true;
    for (const OrderOut &out : answer) {
        Order order;
        order.title = out.tableId.isEmpty() ? QString() : tableNames.value(out.tableId);
        order.startTime = out.startTime;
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

QCoro::Task<> HistoryApiScreen::loadOrders()
{
    QPointer<HistoryApiScreen> self(this);
    RestaurantProvider &restaurants = _providers.restaurant();
    const QString restaurantId = restaurants.restaurant() ? restaurants.restaurant()->id : QString();
    try {
        auto listing = OrderApi::listOrdersHistory(restaurantId);
        const QList<OrderOut> answer = co_await std::move(listing);
        if (!self)
            co_return;
        auto tables = loadTablesApiOnce(restaurants);
        co_await std::move(tables);
        if (!self)
            co_return;
        QMap<QString, QString> names;
        for (const TableInfo &table : restaurants.tablesApi().value_or(QMap<QString, TableInfo> {}))
            names.insert(table.id, table.name);
        _orders = ordersOf(answer, names);
        _loading = false;
        refresh();
    } catch (const std::exception &e) {
        // An answer that cannot be read, or that is another restaurant's,
        // fails as a server error does: the person is offered a retry.
        loge(u"HistoryApiScreen load failed"_s, e);
        if (!self)
            co_return;
        showOnlineFailure(this, NetworkFailure::of(e), [self] {
            if (self)
                fireAndForget(self->loadOrders(), u"HistoryApiScreen retry"_s);
        });
    }
}

void HistoryApiScreen::refresh()
{
    if (_loading) {
        _content->setCurrentWidget(_loader);
        return;
    }
    if (_orders.isEmpty()) {
        _content->setCurrentWidget(_empty);
        return;
    }
    while (QLayoutItem *item = _list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QPointer<HistoryApiScreen> self(this);
    const OnlineOrderCall call = [self](const QString &orderId, const QString &tableId) {
        if (self)
            self->showDetail(orderId, tableId);
    };
    for (const Order &order : std::as_const(_orders)) {
        if (order.section != 0) {
            QLabel *header = Theme::label(
                order.section == 1 ? tr("Today") : order.timeText, 16, Theme::navy, QFont::DemiBold);
            header->setObjectName(u"dayHeader"_s);
            header->setContentsMargins(14, 10, 0, 3);
            _list->addWidget(header);
            _list->addWidget(new VioletLine);
        }
        _list->addWidget(new OnlineOrderCard(order, call, true, _providers));
    }
    _list->addStretch();
    _content->setCurrentIndex(2);
}

bool HistoryApiScreen::isEmptyShown() const
{
    return _content->currentWidget() == _empty;
}

QList<OnlineOrderCard *> HistoryApiScreen::cards() const
{
    return _listHolder->findChildren<OnlineOrderCard *>();
}

QStringList HistoryApiScreen::headers() const
{
    QStringList texts;
    for (const QLabel *label : _listHolder->findChildren<QLabel *>(u"dayHeader"_s))
        texts.append(label->text());
    return texts;
}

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
