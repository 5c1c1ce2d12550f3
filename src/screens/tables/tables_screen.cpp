/*
 * Runs the tables screen: it reads the areas and tables, combines them with live orders,
 * reservations and invitations into looks, and carries out taps. Areas load first, then the tables
 * of the current area; each store change afterwards only recomputes looks. The plan and the list
 * share one set of actions, whose callbacks come back here to create or move an order, open one,
 * or seat a reservation. Work that waits is written as coroutines, which hold guarded pointers
 * because the screen may be closed before they resume.
 */
#include "screens/tables/tables_screen.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "orders/engine_refusals.h"
#include "orders/order_provider.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/reservations/reservation_open.h"
#include "screens/tables/floor_plan.h"
#include "screens/tables/table_actions.h"
#include "screens/tables/table_list_item.h"
#include "screens/tables/tables_filter.h"
#include "stores/reservation_store.h"
#include "sync/order_polling.h"
#include "sync/sync_provider.h"
#include "widget/assets.h"
#include "widget/back_bar.h"
#include "widget/bar_back_button.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/main_bar.h"
#include "widget/navigator.h"
#include "widget/order_screen_arg.h"
#include "widget/route_names.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Runs in the constructor's initialiser list, so a tree without the store stops the screen from
// being made at all and _orders always refers to a real store.
OrdersProvider &storeOf(ProviderTree &providers)
{
    auto *store = providers.dependent<OrdersProvider>();
    if (!store)
        throw std::logic_error("the tables screen needs the open-order store in the provider tree");
    return *store;
}

// The check mark that confirms a reservation's tables, with "Confirm" after
// it in a wide window; the mark is half transparent while disabled.
class ConfirmButton : public QAbstractButton
{
public:
    explicit ConfirmButton(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setObjectName(u"confirmTables"_s);
        setCursor(Qt::PointingHandCursor);
        setFont(Theme::font(16, QFont::DemiBold));
    }

    QSize sizeHint() const override
    {
        // Made of the mark of 24, 12 of padding on each side and, with text, a gap of 8. A text 60
        // wide gives 24 + 68 + 24 = 116; paintEvent starts it at 12 + 24 + 8 = 44, which leaves 12
        // after it.
        const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 8;
        return {24 + textWidth + 24, 48};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(isEnabled() ? 1.0 : 0.5);
        const QPixmap mark = Assets::pixmap(u"ok"_s, QSize(24, 24), devicePixelRatioF());
        painter.drawPixmap(12, (height() - 24) / 2, mark);
        if (!text().isEmpty()) {
            painter.setPen(Theme::main);
            painter.drawText(QRect(44, 0, width() - 44, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        }
    }
};

// The text of a failure as the screen shows it.
QString failureText(const std::exception &e, const QString &step)
{
    // Database failures get a fixed general text, while for others the text comes from
    // refusalTextOr. Both are logged with the step's name first, because the dialog or snack bar
    // does not show that.
    if (dynamic_cast<const DatabaseException *>(&e)) {
        loge(u"TablesScreen "_s + step + u" DatabaseException"_s, e);
        return TablesScreen::tr("An error occured while recieving data");
    }
    loge(u"TablesScreen "_s + step + u" error"_s, e);
    return refusalTextOr(e);
}

} // namespace

TablesScreen::TablesScreen(AppContext &context, ProviderTree &providers, TablesScreenArg arg, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _orders(storeOf(providers))
    , _arg(std::move(arg))
    , _actions(std::make_shared<TableActions>())
    , _wide(new WideWatcher(this))
    , _body(new QStackedWidget(this))
    , _plan(new FloorPlan(_actions, _body))
    , _scroll(new QScrollArea(_body))
{
    // Must come before the role is read on the next line and before the filter is built from it.
    refreshContext();
    const bool reservationRole = _actions->context.reservationRole;
    // The plan and the rows share ownership of the actions, so a callback could be called after
    // the screen is gone; the guarded pointer turns such a call into nothing.
    QPointer<TablesScreen> self(this);
    _actions->onSelected = [self](const QString &tableId, std::optional<int> guests) {
        if (self)
            fireAndForget(self->onSelected(tableId, guests), u"TablesScreen _onSelected"_s);
    };
    _actions->onReservedSelected = [self](const QString &tableId) {
        if (self)
            self->onReservedSelected(tableId);
    };
    _actions->onOpenOrder = [self](const QString &orderId, const QString &tableId) {
        if (self)
            self->openOrder(orderId, tableId);
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_arg.pickMode || _arg.reservation) {
        // Only a group of tables needs confirming. For a single table the tap itself seats the
        // reservation, _confirm stays null and refreshConfirm does nothing.
        if (_arg.reservation && _arg.multiSelect) {
            _confirm = new ConfirmButton;
            connect(_confirm, &QAbstractButton::clicked, this,
                [this] { fireAndForget(onReserved(), u"TablesScreen _onReserved"_s); });
        }
        auto *bar = new BackBar(
            QString(), QString(), [this] { back(); }, _confirm, this);
        column->addWidget(bar);
        followLanguage(bar, [this, bar] {
            bar->titleLabel()->setText(tr("Choose a table"));
            bar->backButton()->setLabel(tr("Cancel"));
            // The button's text is translated in refreshConfirm, so it is set again together with
            // the title and the cancel label.
            refreshConfirm();
        });
    } else {
        column->addWidget(new MainBar(context, providers, u"tables"_s, this));
    }
    _filter = new TablesFilter(
        providers, !_arg.pickMode && !reservationRole, [this](const QString &areaId) { setArea(areaId); },
        this);
    column->addWidget(_filter);
    column->addWidget(_body, 1);

    auto *content = new QWidget;
    _rowColumn = new QVBoxLayout(content);
    _rowColumn->setContentsMargins(0, 0, 0, 0);
    _rowColumn->setSpacing(0);
    // The stretch stays last and pushes the rows to the top; showBody inserts the rows by index in
    // front of it.
    _rowColumn->addStretch(1);
    _scroll->setWidget(content);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body->addWidget(_plan);
    _body->addWidget(_scroll);

    // The view now coming up has not followed changes while it was hidden, so showBody rebuilds it
    // or gives it current looks before it is shown.
    connect(_wide, &WideWatcher::wideChanged, this, [this] {
        showBody();
        refreshConfirm();
    });
    connect(&_orders, &OrdersProvider::changed, this, &TablesScreen::refreshLooks);
    // The restaurant's settings decide whether guests are asked for, so the context has to be
    // renewed before looks are made from it.
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, [this] {
        refreshContext();
        refreshLooks();
    });
    // Without polling there are no invitations to follow, and looks leaves them out as well.
    if (OrderPolling *polling = providers.sync().polling())
        connect(polling, &OrderPolling::changed, this, &TablesScreen::refreshLooks);

    // Opening: the preselected table, the user's edit lock released when
    // nothing is moved or picked, a reservation's group chosen, the occupied
    // tables read again, then the areas.
    if (!_arg.tableId.isEmpty())
        _selectedTableId = _arg.tableId;
    if (_arg.orderId.isEmpty() && !_arg.pickMode) {
        if (auto *engine = providers.dependent<OrderProvider>()) {
            // The lambda captures nothing and takes the pointer as a parameter. Parameters are
            // copied into the coroutine and live as long as it does, while captures would vanish
            // with the temporary lambda at its first suspension.
            fireAndForget(
                [](QPointer<OrderProvider> e) -> QCoro::Task<> {
                    if (!e)
                        co_return;
                    auto clearing = e->clearOrderLock();
                    co_await std::move(clearing);
                }(engine),
                u"TablesScreen clearOrderLock"_s);
        }
    }
    // The tables already stored with the reservation start out chosen, so the user changes the
    // group instead of picking it again.
    if (_arg.multiSelect && _arg.reservation)
        _selectedTableIds = _arg.reservation->tableIds;
    _orders.startGetTablesOccupied();
    showBody();
    refreshConfirm();
    fireAndForget(loadAreas(), u"TablesScreen _loadAreas"_s);
}

TablesScreen::~TablesScreen() = default;

bool TablesScreen::isWide() const
{
    return _wide->wide();
}

QString TablesScreen::restaurantId() const
{
    const std::optional<PosSession> &session = _orders.session();
    return session ? session->restaurantId : QString();
}

void TablesScreen::refreshContext()
{
    TablesContext &c = _actions->context;
    // A waiter who is signed in takes precedence over the session, both for whose orders count as
    // own and for the role. With neither, the id is empty, and TableLook::of then never shows a
    // table as own because it requires a waiter id that is not empty.
    if (const std::optional<PosUser> &waiter = _providers.sync().waiter()) {
        c.userId = waiter->id;
        c.reservationRole = waiter->roleId == Role::reservation;
    } else if (const std::optional<PosSession> &session = _orders.session()) {
        c.userId = session->id;
        c.reservationRole = session->roleId == Role::reservation;
    } else {
        c.userId.clear();
        c.reservationRole = false;
    }
    const std::optional<PosConfig> &config = _providers.restaurant().posConfig();
    // While no settings are loaded the guest question stays off.
    c.askGuests = config && config->showGuestCount;
    c.movingOrderId = _arg.orderId;
    c.seating = _arg.reservation.has_value();
}

QCoro::Task<> TablesScreen::loadAreas()
{
    // The screen can be destroyed at any co_await below. After each one self is checked before a
    // member is touched, and the coroutine simply ends if the screen is gone.
    QPointer<TablesScreen> self(this);
    ++_loads;
    try {
        auto reading = RestaurantProvider::getAreaList(restaurantId());
        QList<PosArea> areas = co_await std::move(reading);
        if (!self)
            co_return;
        _areas = std::move(areas);
        // The first area becomes the current one; without areas the id is empty, and the tables
        // are still asked for with it.
        _currentAreaId = _areas.isEmpty() ? QString() : _areas.first().id;
        _filter->setAreas(_areas, _currentAreaId);
    } catch (const std::exception &e) {
        // Making the text uses no member of the screen, so the failure is logged even if the
        // screen has closed meanwhile.
        const QString text = failureText(e, u"_loadAreas"_s);
        if (self)
            SnackBar::open(this, text);
    }
    if (!self)
        co_return;
    // Reached after a failed read too: the tables are then loaded for whatever area was current
    // before.
    auto loading = loadTables();
    co_await std::move(loading);
    if (self)
        --_loads;
}

void TablesScreen::setArea(const QString &areaId)
{
    _currentAreaId = areaId;
    // Passing the areas again is what moves the highlight to the new one, as the filter does not
    // do it on a pick.
    _filter->setAreas(_areas, _currentAreaId);
    fireAndForget(loadTables(), u"TablesScreen _loadTables"_s);
}

QCoro::Task<> TablesScreen::loadTables()
{
    QPointer<TablesScreen> self(this);
    // A later area change wins over a slower earlier read.
    const int generation = ++_tablesGeneration;
    ++_loads;
    try {
        auto reading = RestaurantProvider::getTableList(restaurantId(), _currentAreaId);
        QList<PosTable> tables = co_await std::move(reading);
        if (!self)
            co_return;
        // Choosing area A starts read 1 and area B read 2. If A's answer comes last, its 1 no
        // longer equals the current 2 and its tables are dropped, so the plan never shows A under
        // B's tab.
        if (generation == _tablesGeneration) {
            _tables = std::move(tables);
            // Both views are out of date, but showBody rebuilds only the one on show. The other
            // keeps its flag until the window's width brings it up.
            _planStale = true;
            _listStale = true;
            showBody();
        }
    } catch (const std::exception &e) {
        const QString text = failureText(e, u"_loadTables"_s);
        if (self)
            SnackBar::open(this, text);
    }
    if (self)
        --_loads;
}

QList<TableLook> TablesScreen::looks() const
{
    const QMap<QString, PosOrder> &occupied = _orders.occupied();
    const QMap<QString, PosReservation> &reserved = _orders.reserved();
    // Indexes the open orders by id once, so that finding each table's order does not search the
    // whole list again. The pointers are used only within this call.
    QHash<QString, const PosOrder *> listed;
    for (const PosOrder &order : _orders.orders())
        listed.insert(order.id, &order);
    const OrderPolling *polling = _providers.sync().polling();
    // One reading of the clock serves all tables, so invitations are judged against the same
    // moment.
    const QDateTime now = _providers.clock().now();
    QHash<QString, QString> areaNames;
    for (const PosArea &area : _areas) {
        // If an id occurs twice, the name of the first area is kept.
        if (!areaNames.contains(area.id))
            areaNames.insert(area.id, area.name);
    }
    QList<TableLook> out;
    out.reserve(_tables.size());
    for (const PosTable &table : _tables) {
        TableLive live;
        const auto held = occupied.constFind(table.id);
        // A table whose id equals the store's kEmpty key gets neither an order nor a reservation,
        // as an entry under that key does not belong to a real table.
        if (held != occupied.constEnd() && table.id != OrdersProvider::kEmpty) {
            live.orderId = held->id;
            // An order that occupies the table but is not in the open list leaves code, waiter and
            // bill empty. The table still counts as occupied, since its order id is set.
            if (const PosOrder *order = listed.value(held->id)) {
                live.code = order->code;
                live.waiterId = order->userId;
                live.printed = order->printed;
            }
        }
        const auto reservation = reserved.constFind(table.id);
        if (reservation != reserved.constEnd() && table.id != OrdersProvider::kEmpty)
            live.reservation = *reservation;
        if (polling) {
            const auto invited = polling->queueByTable().constFind(table.id);
            if (invited != polling->queueByTable().constEnd() && !invited->isOutdated(now))
                live.invitation = *invited;
        }
        // Seating a reservation works with the chosen group, while every other use has a single
        // selected table.
        const bool selected
            = _arg.reservation ? _selectedTableIds.contains(table.id) : table.id == _selectedTableId;
        // One look is added per table in the order of _tables. showBody and refreshLooks match
        // looks to rows by index and depend on this.
        out.append(TableLook::of(table, areaNames.value(table.areaId), selected, live, _actions->context));
    }
    return out;
}

void TablesScreen::showBody()
{
    const bool wide = _wide->wide();
    const QList<TableLook> current = looks();
    if (wide) {
        // A stale plan needs its boxes made anew for the new tables; otherwise new looks on the
        // existing boxes are enough.
        if (_planStale) {
            _plan->setTables(_tables, current);
            _planStale = false;
        } else {
            _plan->apply(current);
        }
        _body->setCurrentWidget(_plan);
        return;
    }
    if (_listStale) {
        for (TableListItem *row : std::as_const(_rows)) {
            // The old row leaves the layout and disappears at once, while its deletion waits for
            // the event loop.
            _rowColumn->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        _rows.clear();
        for (int i = 0; i < _tables.size(); ++i) {
            auto *row = new TableListItem(_tables[i], _actions);
            row->setLook(current[i]);
            // Index i keeps the rows in table order and ahead of the stretch at the end.
            _rowColumn->insertWidget(i, row);
            _rows.append(row);
        }
        _listStale = false;
    } else {
        for (int i = 0; i < _rows.size() && i < current.size(); ++i)
            _rows[i]->setLook(current[i]);
    }
    _body->setCurrentWidget(_scroll);
}

void TablesScreen::refreshLooks()
{
    // Only the view on show follows at once; the other catches up when the
    // window's width brings it back.
    if (_wide->wide()) {
        // A stale view still holds the former tables, so looks for the new ones would land on the
        // wrong boxes. It is skipped here and rebuilt by showBody.
        if (!_planStale)
            _plan->apply(looks());
    } else if (!_listStale) {
        const QList<TableLook> current = looks();
        for (int i = 0; i < _rows.size() && i < current.size(); ++i)
            _rows[i]->setLook(current[i]);
    }
}

TableListItem *TablesScreen::row(const QString &tableId) const
{
    // Only rows already built are found: the result is null for an unknown id and while the list
    // has not been shown yet.
    for (TableListItem *r : _rows) {
        if (r->table().id == tableId)
            return r;
    }
    return nullptr;
}

void TablesScreen::refreshConfirm()
{
    if (!_confirm)
        return;
    _confirm->setText(_wide->wide() ? tr("Confirm") : QString());
    // An empty group cannot be confirmed, so the button is disabled until a table is chosen.
    _confirm->setEnabled(!_selectedTableIds.isEmpty());
    // The text changes the size hint, and the layout has to be told or the button would keep its
    // former width.
    _confirm->updateGeometry();
    _confirm->update();
}

// The table id is taken by value because the coroutine goes on after the caller has returned; a
// reference could dangle after the first suspension.
QCoro::Task<> TablesScreen::onSelected(QString tableId, std::optional<int> guests)
{
    // A negative count stands for the new-reservation entry of the menu. It is handled before the
    // busy check and leaves the selection as it is.
    if (guests && *guests < 0) {
        reservationAdd(tableId);
        co_return;
    }
    // One order action at a time: a second tap while the first is stored would otherwise create or
    // move an order twice.
    if (_busy)
        co_return;
    _selectedTableId = tableId;
    _busy = true;
    refreshLooks();

    QPointer<TablesScreen> self(this);
    QPointer<OrdersProvider> store(&_orders);
    // The engine may be missing. Creating an order goes on without it and merely takes no lock,
    // but moving one cannot and fails below.
    QPointer<OrderProvider> engine(_providers.dependent<OrderProvider>());
    // A copy, because the arguments are still read after a co_await, when the screen and its _arg
    // may be gone.
    const TablesScreenArg arg = _arg;
    QString failure;
    try {
        QString orderId;
        if (arg.orderId.isEmpty()) {
            if (!store)
                throw HandledException(u"session_expired"_s);
            // Without a guest count the order is created with 0.
            auto creating = store->createOrder(arg.orderType, tableId, guests.value_or(0));
            orderId = co_await std::move(creating);
            if (self && engine) {
                // The lock is not waited for, so opening the order is not held up by it. As in the
                // constructor, the lambda gets its values as parameters to keep them alive.
                fireAndForget(
                    [](QPointer<OrderProvider> e, QString id) -> QCoro::Task<> {
                        if (!e)
                            co_return;
                        auto locking = e->loadOrderLock(true, u"open"_s, id);
                        co_await std::move(locking);
                    }(engine, orderId),
                    u"TablesScreen loadOrderLock"_s);
            }
        } else {
            if (!engine)
                throw HandledException(u"session_expired"_s);
            auto moving = engine->updateOrderTableId(arg.orderId, tableId, arg.orderType);
            co_await std::move(moving);
            orderId = arg.orderId;
        }
        // The table has just changed hands, so the orders and occupied tables are read again; the
        // counts by type are left alone in pick mode.
        if (self && store) {
            store->startGetOrders();
            store->startGetTablesOccupied();
            if (!arg.pickMode)
                store->startGetOrdersCountsByType();
        }
        if (self) {
            if (Navigator *navigator = Navigator::of(self)) {
                // Moving an order in pick mode returns to the screen that asked for the table. In
                // the other cases the order takes this screen's place, so going back from it does
                // not lead here.
                if (arg.pickMode && !arg.orderId.isEmpty())
                    navigator->pop();
                else
                    navigator->replace(
                        routes::order, OrderScreenArg {.id = orderId, .tableId = tableId, .tab = {}});
            }
        }
    } catch (const std::exception &e) {
        // Only the text is kept here, because C++ does not allow co_await inside a catch block;
        // the dialog follows after it.
        failure = failureText(e, u"_onSelected"_s);
    }
    if (!self)
        co_return;
    // Cleared on success and failure alike and before the dialog is awaited, so the screen accepts
    // taps again.
    _busy = false;
    refreshLooks();
    if (!failure.isEmpty()) {
        auto showing = showMessageDialog(this, failure, u"ok"_s);
        co_await std::move(showing);
    }
}

void TablesScreen::onReservedSelected(const QString &tableId)
{
    if (!_arg.reservation)
        return;
    // A single table is seated straight away, without a confirm step.
    if (!_arg.multiSelect) {
        fireAndForget(onReserved(tableId), u"TablesScreen _onReserved"_s);
        return;
    }
    // Each tap toggles the table: tapping t1, t2 and t1 again leaves only t2 in the group.
    if (_selectedTableIds.contains(tableId))
        _selectedTableIds.removeAll(tableId);
    else
        _selectedTableIds.append(tableId);
    refreshConfirm();
    refreshLooks();
}

QCoro::Task<> TablesScreen::onReserved(std::optional<QString> tableId)
{
    if (!_arg.reservation)
        co_return;
    // With multiSelect the chosen group counts and tableId is ignored, which is why the confirm
    // button passes none. Otherwise the tapped table is the only entry.
    QStringList tables;
    if (_arg.multiSelect)
        tables = _selectedTableIds;
    else if (tableId)
        tables = {*tableId};
    // One seating at a time: a second tap while the first is stored would
    // move the reservation to another table behind the user's back.
    if (tables.isEmpty() || _seating)
        co_return;
    // Set before the first suspension, so that a second tap already finds it.
    _seating = true;
    QPointer<TablesScreen> self(this);
    QPointer<OrdersProvider> store(&_orders);
    QString failure;
    try {
        auto completing
            = _providers.restaurant().reservations().completeReservation(*_arg.reservation, tables);
        co_await std::move(completing);
    } catch (const std::exception &e) {
        failure = failureText(e, u"_onReserved"_s);
    }
    if (!self)
        co_return;
    // Reset after a failure as well, so the user can try again; the chosen group is kept and the
    // screen stays open.
    _seating = false;
    if (!failure.isEmpty()) {
        auto showing = showMessageDialog(this, failure, u"ok"_s);
        co_await std::move(showing);
        co_return;
    }
    // The reservation is dropped from the store only once it has been seated, and before the
    // screen closes.
    if (store)
        store->setReservation(std::nullopt);
    back();
}

void TablesScreen::reservationAdd(const QString &tableId)
{
    ReservationOpen::add(this, _providers, tableId);
}

void TablesScreen::back()
{
    // Outside a navigator there is nothing to go back to, and the call does nothing.
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
}

void TablesScreen::openOrder(const QString &orderId, const QString &tableId)
{
    // The order replaces this screen instead of being put on top of it, as after creating one in
    // onSelected.
    if (Navigator *navigator = Navigator::of(this))
        navigator->replace(routes::order, OrderScreenArg {.id = orderId, .tableId = tableId, .tab = {}});
}

} // namespace quelby
