/*
 * A button opens a pop-up list of actions for the current order, computed anew from the engine,
 * the restaurant data and the session each time the list is filled. One mode value decides whether
 * the list shows the normal rows or a choice such as order type or waiter. Pressing a row either
 * switches that mode inside the open pop-up or closes it and starts a form, a print or a write to
 * the engine. Writes mostly run in a guard that turns an exception into a message and a false
 * result, so that follow-up steps are skipped. As a menu can vanish while a coroutine waits or a
 * PIN is asked, work that goes on afterwards holds guarded pointers and copied ids.
 */
#include "screens/order/order_actions.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "orders/order_provider.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/order/comment_form.h"
#include "screens/order/order_failure.h"
#include "screens/order/order_printing.h"
#include "screens/order/part_payment_form.h"
#include "screens/order/split_equal_form.h"
#include "screens/order/split_person_form.h"
#include "screens/pin/pass_gate.h"
#include "widget/assets.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"
#include "widget/navigator_helper.h"
#include "widget/popup_frame.h"
#include "widget/route_names.h"
#include "widget/snack_bar.h"
#include "widget/tables_screen_arg.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Heights here are also summed up by fillList to size the list, so a row must really have the
// height that is added for it. The maximum height applies to the guest count and waiter lists
// alone.
constexpr int kRowHeight = 48;
constexpr int kCountRowHeight = 40;
constexpr int kListMaxHeight = 250;
constexpr int kMenuWidth = 300;

// The chosen waiter goes before the signed-in account: a manager's session with a waiter selected
// counts as a waiter. With neither, the result is empty and compares unequal to any role, so no
// waiter limits apply.
std::optional<Role> actingRole()
{
    if (const std::optional<PosUser> &waiter = SessionProvider::waiter())
        return waiter->roleId;
    if (const std::optional<PosSession> &session = SessionProvider::session())
        return session->roleId;
    return std::nullopt;
}

// Looks past the chosen waiter, unlike actingRole. The row that changes the waiter depends on this
// one, so a manager's session keeps it while a waiter is acting.
std::optional<Role> sessionRole()
{
    if (const std::optional<PosSession> &session = SessionProvider::session())
        return session->roleId;
    return std::nullopt;
}

// The search starts at the widget itself and climbs its parents. It gives null when no Navigator
// is above it, which callers must allow for.
Navigator *navigatorOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *n = qobject_cast<Navigator *>(p))
            return n;
    }
    return nullptr;
}

// The title functions name the context that tr() uses inside the class, so both find the same
// translations. The leading space belongs to the lookup key: without it the translation would no
// longer be found. The dialogs get the text and also the function itself.
QString commentTitle()
{
    return QCoreApplication::translate("quelby::OrderActions", " Receipt comment");
}

QString splitTitle()
{
    return QCoreApplication::translate("quelby::OrderActions", "How many people to split the bill into?");
}

QString partTitle()
{
    return QCoreApplication::translate("quelby::OrderActions", "Which dishes would you like to pay for?");
}

} // namespace

OrderActions::OrderActions(
    AppContext &context, ProviderTree &providers, OrderProvider &engine, const OrderCalls &calls, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _engine(engine)
    , _calls(calls)
    , _wide(new WideWatcher(this))
    , _button(new QToolButton)
{
    setObjectName(u"orderActions"_s);
    auto *row = new QVBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _button->setObjectName(u"orderActionsButton"_s);
    _button->setIcon(Assets::icon(u"more"_s, QSize(34, 34), Qt::white));
    _button->setIconSize(QSize(34, 34));
    // The white dots sit on a filled dark teal box, as the footer is white.
    _button->setStyleSheet(u"QToolButton#orderActionsButton { background: %1; border: none; border-radius: 10px; }"
                           "QToolButton#orderActionsButton:pressed { background: %2; }"_s.arg(
                               Theme::main.name(), Theme::mainLight.name()));
    _button->setCursor(Qt::PointingHandCursor);
    row->addWidget(_button);
    // The signal reports later changes only, so the size is also set once by hand: 60 by 60 when
    // wide, 60 by 50 otherwise.
    const auto applyWide = [this] { _button->setFixedSize(60, _wide->wide() ? 60 : 50); };
    connect(_wide, &WideWatcher::wideChanged, this, applyWide);
    applyWide();
    connect(_button, &QToolButton::clicked, this, [this] {
        if (isOpen())
            close();
        else
            open();
    });
    // An open menu follows the order, the restaurant's data (printers,
    // staff, settings, order types) and the signed-in user as they change.
    const auto follow = [this] {
        // A closed menu needs no update, because open() computes its rows from the state of that
        // moment.
        if (isOpen())
            rebuild();
    };
    connect(&engine, &OrderProvider::changed, this, follow);
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, follow);
    connect(&providers.session(), &SessionProvider::changed, this, follow);
}

// A row that does not apply to the order is left out, while one that applies but is not allowed
// now is shown disabled. Without an order the ids are empty and the numbers 0, which reads as an
// unsplit table order.
QList<OrderActions::Entry> OrderActions::normalEntries() const
{
    QList<Entry> rows;
    const auto &order = _engine.order();
    RestaurantProvider &restaurant = _providers.restaurant();
    const QString orderId = order ? order->id : QString();
    const QString orderWaiter = order ? order->userId : QString();
    const qint64 orderType = order ? order->orderType : 0;
    const qint64 splitPersons = order ? order->splitPerson : 0;
    const QString tableId = order ? order->tableId : QString();
    const QList<PosOrderItem> &items = _engine.items();
    const bool cartEmpty = items.isEmpty();
    const auto &config = restaurant.posConfig();
    const bool floorPlan = config && config->showFloorPlan;
    const bool guestCountShown = floorPlan && config->showGuestCount;
    const bool locked = _engine.locked();
    const bool external = _engine.isExternal();
    // Read-only and locked both stop changes to the order. The print rows test the lock alone, so
    // a read-only order can still be printed.
    const bool blocked = _engine.readOnly() || locked;
    // The paid status is not enough: a paid order that still has 5 due does not count as paid in
    // full, and its rows stay open to further payment.
    const bool paidInFull = order && order->status == OrderStatus::paid && !(_engine.totalDue() > 0);
    const bool hasPaidLine = std::any_of(
        items.cbegin(), items.cend(), [](const PosOrderItem &l) { return l.status == OrderItemStatus::paid; });
    const bool anyPrinter = !OrderPrinting::enabledPrinters(restaurant).isEmpty();
    const bool receiptPrinter = !OrderPrinting::receiptPrinters(restaurant).isEmpty();
    const bool waiterActing = actingRole() == Role::waiter;
    // Both payment rules bind an acting waiter only, so another role is neither refused nor
    // warned.
    const bool forbidPay = waiterActing && config && config->forbidWaiterPay;
    const bool warnings = waiterActing && config && config->paymentWarnings;
    // Lines not yet sent to the kitchen are counted only when the warning is in force. Otherwise
    // the count is 0 and no warning follows.
    const qsizetype unsent = warnings ? std::count_if(items.cbegin(), items.cend(),
                                            [](const PosOrderItem &l) {
                                                return l.statusKitchen == OrderItemStatusKitchen::none;
                                            })
                                      : 0;
    const bool tableOrder = orderType != 1 && orderType != 2;
    const bool unsplit = splitPersons == 0 || splitPersons == 1;
    // True means that the write-off is barred, hence the negation in the rows below. Disposal and
    // clearing share this one condition, and a single paid line is enough to bar both.
    const bool writeOff = blocked || paidInFull || splitPersons > 1 || cartEmpty || hasPaidLine || external;
    // Building the rows leaves the menu unchanged, but pressing one may change it, hence the cast.
    // The guarded pointer turns an action into a no-op once the menu is destroyed.
    QPointer<OrderActions> self(const_cast<OrderActions *>(this));
    const auto run = [self](std::function<void(OrderActions &)> act) {
        return [self, act] {
            if (self)
                act(*self);
        };
    };

    rows.append({.text = tr("Leave a comment"), .enabled = !blocked, .action = run([](OrderActions &a) {
        a.openComment();
    }),
        .item = Item::comment});
    // The ids and the type are copied into the action when the row is built. The rebuild on each
    // engine change keeps them current while the menu is open.
    if (floorPlan && tableOrder) {
        rows.append({.text = tr("Change table"),
            .enabled = !(blocked || paidInFull || external),
            .action = run([orderId, tableId, orderType](
                              OrderActions &a) { a.changeTable(orderId, tableId, orderType); }),
            .item = Item::changeTable});
    }
    // This row keeps the pop-up open, since its action only swaps the list for the order types.
    // Closing first would leave setMode nothing to refill.
    rows.append({.text = tr("Change the order type"),
        .enabled = !(blocked || paidInFull || splitPersons > 1 || hasPaidLine || external),
        .action = run([](OrderActions &a) { a.setMode(Mode::orderType); }),
        .keepsOpen = true,
        .item = Item::orderType});
    if (guestCountShown) {
        rows.append({.text = tr("Change guest count"),
            .enabled = !blocked,
            .action = run([](OrderActions &a) { a.setMode(Mode::guestCount); }),
            .keepsOpen = true,
            .item = Item::guestCount});
    }
    const QString restaurantId = SessionProvider::session() ? SessionProvider::session()->restaurantId : QString();
    bool otherStaff = false;
    QString currentName;
    // One pass finds the name of the order's waiter and whether somebody else could take over. The
    // name is looked up before the block test, so a blocked waiter is still named in the row.
    for (const PosUser &u : restaurant.waiters()) {
        if (u.id == orderWaiter)
            currentName = u.name;
        if (!u.blockUser && u.id != orderWaiter && u.restaurantIds.contains(restaurantId))
            otherStaff = true;
    }
    const std::optional<Role> role = sessionRole();
    // Needs an owner's or manager's session and at least one other unblocked person of the same
    // restaurant, so that the choice behind this row has something to offer.
    if ((role == Role::owner || role == Role::manager) && otherStaff) {
        QString text = tr("Change waiter");
        if (!currentName.isEmpty())
            text += u" ["_s + currentName + u']';
        rows.append({.text = text,
            .enabled = !blocked,
            .action = run([](OrderActions &a) { a.setMode(Mode::waiter); }),
            .keepsOpen = true,
            .item = Item::waiter});
    }
    if (unsplit && tableOrder) {
        rows.append({.text = tr("Split the order"),
            .enabled = !(blocked || paidInFull || cartEmpty || external),
            .action = run([](OrderActions &a) { a.setMode(Mode::split); }),
            .keepsOpen = true,
            .item = Item::split});
    }
    // The split rows exclude each other: with 0 or 1 persons a table order offers splitting and
    // partial payment, with 3 it offers to delete the split instead.
    if (splitPersons > 1) {
        rows.append({.text = tr("Delete split"),
            .enabled = !blocked,
            .action = run([](OrderActions &a) { fireAndForget(a.cancelOrderSplit(), u"OrderActions"_s); }),
            .item = Item::deleteSplit});
    }
    if (unsplit && tableOrder) {
        // Whether to warn is settled when the row is built and travels with its action, so
        // partPayment does not count the lines again.
        const bool warn = warnings && unsent > 0;
        rows.append({.text = tr("Partial payment"),
            .enabled = !(blocked || paidInFull || cartEmpty || forbidPay || external),
            .action = run([warn](OrderActions &a) { a.partPayment(warn); }),
            .item = Item::partPayment});
    }
    rows.append({.text = tr("Print all"),
        .enabled = !(locked || cartEmpty || !anyPrinter),
        .action = run([](OrderActions &a) { fireAndForget(a.printAll(), u"OrderActions _printReceipt"_s); }),
        .item = Item::printAll});
    // The receipt has its own row in the narrow layout only.
    if (!_wide->wide()) {
        rows.append({.text = tr("Receipt"),
            .enabled = !(locked || cartEmpty || !receiptPrinter),
            .action = run([](OrderActions &a) { a.printReceipt(); }),
            .item = Item::receipt});
    }
    rows.append({.text = tr("Unsold goods disposal"),
        .enabled = !writeOff,
        .action = run([](OrderActions &a) { fireAndForget(a.wasteOrder(), u"OrderActions _wasteOrder"_s); }),
        .item = Item::waste});
    rows.append({.text = tr("Clear order"),
        .enabled = !writeOff,
        .action = run([orderId](OrderActions &a) { fireAndForget(a.clearOrder(orderId), u"OrderActions _clearOrder"_s); }),
        .item = Item::clear});
    return rows;
}

// The normal rows come from normalEntries. The other modes build their choices here, and as those
// do not ask to stay open, press() closes the menu before the choice is carried out.
QList<OrderActions::Entry> OrderActions::entries() const
{
    if (_mode == Mode::items)
        return normalEntries();
    const auto &order = _engine.order();
    const QString orderId = order ? order->id : QString();
    QPointer<OrderActions> self(const_cast<OrderActions *>(this));
    QList<Entry> rows;
    switch (_mode) {
    case Mode::orderType: {
        rows.append({.text = tr("Order type"), .enabled = false, .title = true});
        const qint64 current = order ? order->orderType : 0;
        const auto &delivery = _providers.restaurant().deliveryConfig();
        const bool deliveryActive = delivery && delivery->active;
        const bool pickupActive = delivery && delivery->activePickup;
        for (const PosOrderType &type : _providers.restaurant().orderTypes()) {
            // Left out are types hidden from the till, the order's present type, type 2 unless
            // delivery is active and type 1 unless pick-up is active. With no delivery settings at
            // all, both 1 and 2 drop out.
            if (!type.displayPos || type.orderType == current || (type.orderType == 2 && !deliveryActive)
                || (type.orderType == 1 && !pickupActive))
                continue;
            const qint64 code = type.orderType;
            rows.append({.text = type.name, .action = [self, orderId, code] {
                if (self)
                    fireAndForget(self->setOrderType(orderId, code), u"OrderActions _setOrderType"_s);
            }});
        }
        break;
    }
    case Mode::guestCount:
        rows.append({.text = tr("Number of guests"), .enabled = false, .title = true});
        // The range is fixed at 1 to 50 and does not depend on the table or on the present guest
        // count.
        for (qint64 n = 1; n <= 50; ++n) {
            rows.append({.text = QString::number(n), .action = [self, orderId, n] {
                if (self)
                    fireAndForget(self->setGuestCount(orderId, n), u"OrderActions _setGuestCount"_s);
            }});
        }
        break;
    case Mode::split:
        rows.append({.text = tr("By dishes"), .action = [self] {
            if (self)
                self->openSplit(false);
        }});
        rows.append({.text = tr("Equally"), .action = [self] {
            if (self)
                self->openSplit(true);
        }});
        break;
    case Mode::waiter: {
        rows.append({.text = tr("Choose a waiter"), .enabled = false, .title = true});
        const QString restaurantId
            = SessionProvider::session() ? SessionProvider::session()->restaurantId : QString();
        const QString current = order ? order->userId : QString();
        for (const PosUser &u : _providers.restaurant().waiters()) {
            // The same three tests decide in normalEntries whether the row leading here is shown.
            // Keep them alike, or the row could open a list with a title and no names.
            if (u.blockUser || u.id == current || !u.restaurantIds.contains(restaurantId))
                continue;
            const QString userId = u.id;
            rows.append({.text = u.name, .action = [self, orderId, userId] {
                if (self)
                    fireAndForget(self->setWaiter(orderId, userId), u"OrderActions _setWaiter"_s);
            }});
        }
        break;
    }
    case Mode::items:
        break;
    }
    return rows;
}

// The guard covers titles, disabled rows and rows without an action. Closing comes before the
// action, so that a form or message it opens does not compete with the pop-up.
void OrderActions::press(const Entry &entry)
{
    if (entry.title || !entry.enabled || !entry.action)
        return;
    if (!entry.keepsOpen)
        close();
    entry.action();
}

// The mode must be set before the rebuild, because fillList reads it through entries().
void OrderActions::setMode(Mode mode)
{
    _mode = mode;
    rebuild();
}

// Does nothing while a menu is up. The mode is reset before the list is built, so opening starts
// from the normal rows.
void OrderActions::open()
{
    if (_popup)
        return;
    _mode = Mode::items;
    _popup = new PopupFrame(this);
    _popup->setObjectName(u"orderActionsMenu"_s);
    auto *layout = new QVBoxLayout(_popup);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(buildList());
    // However the menu closes, the next opening shows the normal items.
    connect(_popup, &QObject::destroyed, this, [this] { _mode = Mode::items; });
    _popup->showUnder(_button, nullptr);
}

void OrderActions::close()
{
    // The mode goes back at once, without waiting for the pop-up to be destroyed. With no pop-up
    // this is the whole effect.
    _mode = Mode::items;
    if (_popup)
        _popup->close();
}

// Makes only the scroll area and its empty column. The rows come from fillList, which is handed to
// followLanguage here and called again by rebuild().
QWidget *OrderActions::buildList()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"orderActionsList"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *host = new QWidget;
    host->setObjectName(u"orderActionsRows"_s);
    host->setAttribute(Qt::WA_StyledBackground);
    host->setStyleSheet(u"#orderActionsRows { background: white; }"_s);
    auto *list = new QVBoxLayout(host);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    // The host must be in place before the filling is set up, as fillList reaches the column
    // through the scroll area's widget.
    scroll->setWidget(host);
    // An open menu follows a language switch.
    followLanguage(scroll, [this, scroll] { fillList(scroll); });
    return scroll;
}

void OrderActions::fillList(QScrollArea *scroll)
{
    auto *list = qobject_cast<QVBoxLayout *>(scroll->widget()->layout());
    // The old content is taken out until the layout is empty. The layout item and its widget are
    // deleted separately, since removing an item does not delete its widget; the closing stretch
    // has none.
    while (QLayoutItem *item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool counts = _mode == Mode::guestCount;
    const bool capped = counts || _mode == Mode::waiter;
    int height = 0;
    for (const Entry &entry : entries()) {
        if (entry.title) {
            auto *title = Theme::label(entry.text, 16, Theme::red, QFont::Bold);
            title->setContentsMargins(16, 0, 16, 0);
            title->setMinimumHeight(kCountRowHeight);
            list->addWidget(title);
            height += kCountRowHeight;
            continue;
        }
        auto *row = new QPushButton(entry.text);
        row->setFlat(true);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const int h = counts ? kCountRowHeight : kRowHeight;
        row->setFixedHeight(h);
        row->setFont(Theme::font(16));
        row->setCursor(Qt::PointingHandCursor);
        row->setEnabled(entry.enabled);
        // A disabled row shows its text at half opacity.
        QColor text = Theme::text;
        // An alpha of 128 out of 255 gives the half opacity. The style sheet therefore takes the
        // colour in its form with alpha, as the plain name would drop it.
        if (!entry.enabled)
            text.setAlpha(128);
        row->setStyleSheet(u"QPushButton { border: none; text-align: left; padding: 0 16px; color: %1; "
                           "background: white; } QPushButton:hover { background: %2; }"_s
                               .arg(text.name(QColor::HexArgb), Theme::background.name()));
        QPointer<OrderActions> self(this);
        // The click handler keeps its own copy of the entry, so a row does what it was built for
        // even though the list of entries is gone by then.
        connect(row, &QPushButton::clicked, this, [self, entry] {
            if (self)
                self->press(entry);
        });
        list->addWidget(row);
        height += h;
    }
    list->addStretch(1);
    // Two pixels are added to the summed heights before the cap. Guest counts give 40 for the
    // title plus 50 times 40, so 2042, which is cut to 250 and scrolls. Three waiters give 40 + 3
    // * 48 + 2 = 186 and fit. The uncapped modes take their full height.
    scroll->setFixedSize(kMenuWidth, capped ? std::min(height + 2, kListMaxHeight) : height + 2);
}

// The pop-up stays and only its rows are replaced. Its size is adjusted afterwards, because the
// list gets a new fixed height with each filling.
void OrderActions::rebuild()
{
    if (!_popup)
        return;
    if (auto *area = _popup->findChild<QScrollArea *>()) {
        fillList(area);
        _popup->adjustSize();
    }
}

OrderActions::~OrderActions()
{
    // The popup goes with the menu; its last signal must not reach it.
    if (_popup)
        disconnect(_popup, nullptr, this, nullptr);
}

// --- actions ------------------------------------------------------------------

QCoro::Task<bool> OrderActions::guarded(QString action, std::function<QCoro::Task<>()> write)
{
    // Names this menu as the place for a failure message and no fallback. If the menu is gone by
    // then, the failure is still reported but no dialog appears.
    auto running = guardedAt(this, {}, std::move(action), std::move(write));
    co_return co_await std::move(running);
}

QCoro::Task<bool> OrderActions::guardedAt(
    QPointer<QWidget> opener, QPointer<QWidget> host, QString action, std::function<QCoro::Task<>()> write)
{
    // The result is true only when the write ran to its end. A standard exception ends here and
    // gives false, so callers test the result before any step that relies on the write.
    try {
        // The function is held by value in this coroutine until it finishes. That matters because
        // the write is often a lambda coroutine that reads its captures after a wait, and those
        // live inside this function object.
        auto running = write();
        co_await std::move(running);
        co_return true;
    } catch (const std::exception &e) {
        const QString text = OrderFailure::report(u"OrderActions"_s, action, e);
        // Told where the action was asked for, or, that gone, on the page.
        if (QWidget *where = opener ? opener.data() : host.data())
            fireAndForget(showMessageDialog(where, text, u"ok"_s), u"OrderActions showMessageDialog"_s);
    }
    co_return false;
}

void OrderActions::openComment()
{
    const auto &order = _engine.order();
    if (!order)
        return;
    // The form gets the order's id and its present comment at opening. Without an order there is
    // nothing to comment on and no dialog opens.
    auto *form = new CommentForm(_engine, order->id, order->comment);
    fireAndForget(showFormDialog(this, commentTitle(), form, {.titleText = &commentTitle, .height = 400}),
        u"OrderActions comment"_s);
}

void OrderActions::changeTable(const QString &orderId, const QString &tableId, qint64 orderType)
{
    // The order's data go along as arguments, with the tables page in pick mode. Without a
    // navigator above the menu nothing happens.
    if (Navigator *n = navigatorOf(this))
        n->push(routes::tables,
            TablesScreenArg {.orderId = orderId, .tableId = tableId, .orderType = orderType, .pickMode = true});
}

QCoro::Task<> OrderActions::setOrderType(QString orderId, qint64 orderType)
{
    _mode = Mode::items;
    QPointer<OrderActions> self(this);
    ProviderTree *providers = &_providers;
    OrderProvider *engine = &_engine;
    // The floor plan setting is read before the write, so the step after it follows the setting in
    // force when the type was chosen.
    const auto &config = providers->restaurant().posConfig();
    const bool floorPlan = config && config->showFloorPlan;
    auto running = guarded(u"_setOrderType"_s, [engine, orderId, orderType]() -> QCoro::Task<> {
        auto writing = engine->updateOrderType(orderId, orderType);
        co_await std::move(writing);
    });
    const bool done = co_await std::move(running);
    // A failed write has already been told by the guard. If the menu has gone, there is no widget
    // left to navigate from, and the follow-up is dropped.
    if (!done || !self)
        co_return;
    // With a floor plan, a type other than 1 and 2 needs a table, so the table choice opens with
    // an empty table id. Otherwise, say for type 1, the order lists and occupied tables are
    // refreshed instead.
    if (floorPlan && orderType != 1 && orderType != 2) {
        changeTable(orderId, QString(), orderType);
        co_return;
    }
    if (auto *orders = providers->dependent<OrdersProvider>()) {
        orders->startGetTablesOccupied();
        orders->startGetOrders();
        orders->startGetOrdersCountsByType();
    }
}

QCoro::Task<> OrderActions::setGuestCount(QString orderId, qint64 count)
{
    _mode = Mode::items;
    // The write captures the engine and not the menu, so it does not touch the menu while it runs.
    OrderProvider *engine = &_engine;
    auto running = guarded(u"_setGuestCount"_s, [engine, orderId, count]() -> QCoro::Task<> {
        auto writing = engine->updateOrderGuestCount(orderId, count);
        co_await std::move(writing);
    });
    co_await std::move(running);
}

QCoro::Task<> OrderActions::setWaiter(QString orderId, QString userId, bool skipPin)
{
    if (!skipPin) {
        const auto &config = _providers.restaurant().posConfig();
        // Without restaurant settings the value is 0, which is also what the other PIN checks here
        // fall back to.
        const qint64 setting = config ? config->passChangeWaiter : 0;
        if (PassGate::needsApproval(setting)) {
            // The approved change is made by the engine with the order's id,
            // whether or not this menu was rebuilt while the PIN was asked.
            QPointer<OrderActions> self(this);
            const QPointer<OrderProvider> engine(&_engine);
            // The navigator is looked up now, while the menu is still in its place. It is where a
            // failure is shown if the menu has gone once the PIN is given.
            const QPointer<QWidget> host = navigatorOf(this);
            PassGate::ask(this, _context, _providers, [self, engine, host, orderId, userId] {
                if (self)
                    self->_mode = Mode::items;
                auto write = [engine, orderId, userId]() -> QCoro::Task<> {
                    // A vanished engine is raised as an error inside the write, so it reaches the
                    // staff through the same message as any other failure.
                    if (!engine)
                        throw std::runtime_error("session_expired");
                    auto writing = engine->updateOrderWaiter(orderId, userId);
                    co_await std::move(writing);
                };
                // The small coroutine only waits for the guarded write and drops its bool, as
                // nothing follows a change of waiter.
                fireAndForget(
                    [](QCoro::Task<bool> running) -> QCoro::Task<> { co_await std::move(running); }(
                                                      guardedAt(self.data(), host, u"_setWaiter"_s, write)),
                    u"OrderActions _setWaiter"_s);
            });
            // This call ends while the PIN is still being asked. The change itself is left to the
            // callback above.
            co_return;
        }
    }
    _mode = Mode::items;
    OrderProvider *engine = &_engine;
    auto running = guarded(u"_setWaiter"_s, [engine, orderId, userId]() -> QCoro::Task<> {
        auto writing = engine->updateOrderWaiter(orderId, userId);
        co_await std::move(writing);
    });
    co_await std::move(running);
}

void OrderActions::openSplit(bool equally)
{
    _mode = Mode::items;
    close();
    // The two forms are different types, so one is cast to give both branches a common one. Only
    // the equal split needs the providers besides the engine.
    QWidget *form = equally ? static_cast<QWidget *>(new SplitEqualForm(_providers, _engine))
                            : new SplitPersonForm(_engine);
    fireAndForget(showFormDialog(this, splitTitle(), form, {.titleText = &splitTitle}), u"OrderActions split"_s);
}

QCoro::Task<> OrderActions::cancelOrderSplit()
{
    OrderProvider *engine = &_engine;
    auto running = guarded(u"_cancelOrderSplit"_s, [engine]() -> QCoro::Task<> {
        auto writing = engine->cancelSplitOrder();
        co_await std::move(writing);
    });
    co_await std::move(running);
}

void OrderActions::partPayment(bool warn, bool confirmed)
{
    // On "Continue" the method calls itself with the confirmation set, which passes this test and
    // opens the form. On "Cancel" nothing more happens.
    if (warn && !confirmed) {
        QPointer<OrderActions> self(this);
        confirmDialog(this, tr("Order has not been sent to the kitchen yet"),
            [self] {
                if (self)
                    self->partPayment(true, true);
            },
            {.cancelButtonText = tr("Cancel"), .confirmButtonText = tr("Continue")});
        return;
    }
    fireAndForget(showFormDialog(this, partTitle(), new PartPaymentForm(_providers, _engine), {.titleText = &partTitle}),
        u"OrderActions part payment"_s);
}

void OrderActions::printReceipt()
{
    const auto &order = _engine.order();
    if (!order)
        return;
    const auto &config = _providers.restaurant().posConfig();
    // The PIN setting counts only once the order's printed field is filled. While it is empty the
    // setting passed on is 0, whatever the restaurant has configured.
    const qint64 setting = !order->printed.isEmpty() && config ? config->passPrintReceipt : 0;
    ProviderTree *providers = &_providers;
    QPointer<OrderProvider> engine(&_engine);
    PassGate::run(this, _context, _providers, setting, [providers, engine] {
        if (!engine)
            return;
        // The pointers are passed as parameters and not captured: parameters are kept in the
        // coroutine, while the captures of this temporary lambda would be gone after its first
        // wait.
        fireAndForget(
            [](ProviderTree *providers, QPointer<OrderProvider> engine) -> QCoro::Task<> {
                auto writing = OrderPrinting::ensureRestaurant(*providers);
                co_await std::move(writing);
                // The engine may have disappeared while the restaurant data were loading, so it is
                // tested again before the bill is queued.
                if (engine)
                    OrderPrinting::queuePrebill(*providers, *engine);
            }(providers, engine),
            u"OrderActions _printReceipt"_s);
    });
}

// Loads the restaurant data, finds the lines that have a kitchen printer, marks them as sent and
// only then queues the tickets.
QCoro::Task<> OrderActions::printAll()
{
    const auto &order = _engine.order();
    if (!order)
        co_return;
    QPointer<OrderActions> self(this);
    ProviderTree *providers = &_providers;
    QPointer<OrderProvider> engine(&_engine);
    // The id is copied before the first wait, as the engine's order may be replaced or gone
    // afterwards.
    const QString orderId = order->id;
    try {
        auto loading = OrderPrinting::ensureRestaurant(*providers);
        co_await std::move(loading);
        if (!engine)
            co_return;
        // Only the lines a kitchen printer takes are marked: a line of no
        // printed station would wait for a ticket that never comes.
        QSet<QString> routed;
        const auto tickets = OrderPrinting::routeKitchenLines(providers->restaurant(), engine->items());
        for (const QList<PosOrderItem> &ticket : tickets) {
            // Keys are gathered in a set, so a line that lands on two tickets is still marked
            // once. The lines are then picked from the engine's items, which keeps the order's own
            // sequence.
            for (const PosOrderItem &line : ticket)
                routed.insert(OrderPrinting::lineKey(line));
        }
        QList<PosOrderItem> lines;
        for (const PosOrderItem &line : engine->items()) {
            if (routed.contains(OrderPrinting::lineKey(line)))
                lines.append(line);
        }
        // With no line for a kitchen printer the method ends quietly: nothing is marked, queued or
        // shown.
        if (lines.isEmpty())
            co_return;
        QMap<ItemId, QList<PosOrderItem>> options;
        for (const auto &[key, list] : engine->options())
            options.insert(key, list);
        logi(u"OrderActions _setSentToPrint: "_s + QString::number(lines.size()));
        // Every line is marked in one write before any ticket is queued: a
        // failed mark queues nothing.
        auto writing = engine->sentToPrint(orderId, lines, options, true);
        co_await std::move(writing);
    } catch (const std::exception &e) {
        // This method catches its own errors and shows them in a snack bar, not in the guard's
        // dialog. If the menu is gone, the failure is only reported.
        const QString text = OrderFailure::report(u"OrderActions"_s, u"_setSentToPrint"_s, e);
        if (self)
            SnackBar::open(self, text);
        co_return;
    }
    // The items are read from the engine again after the write, not taken from the list gathered
    // before it. A failed mark has already returned above.
    if (engine)
        OrderPrinting::queueKitchenTickets(*providers, *engine, engine->items(), true);
}

QCoro::Task<> OrderActions::wasteOrder(bool skipPin)
{
    const auto &config = _providers.restaurant().posConfig();
    // Collects what the write-off needs later, including the navigator as a fallback place for
    // messages and navigation. It is taken before the PIN dialog, when the menu still has its
    // parents.
    const Target target {
        .menu = this, .engine = &_engine, .providers = &_providers, .host = navigatorOf(this)};
    const auto &order = _engine.order();
    // The id is fixed at the moment of asking. wasteNow compares it with the engine's order, so an
    // approval given for one order does not close another that was loaded meanwhile.
    const QString orderId = order ? order->id : QString();
    if (!skipPin && PassGate::needsApproval(config ? config->passRemoveProduct : 0)) {
        // The approved close runs without this menu, which may be rebuilt
        // while the PIN is asked.
        PassGate::ask(this, _context, _providers,
            [target, orderId] { fireAndForget(wasteNow(target, orderId), u"OrderActions _wasteOrder"_s); });
        co_return;
    }
    auto running = wasteNow(target, orderId);
    co_await std::move(running);
}

// Works from the target and the id alone, so that it gives the same result directly or after a
// PIN. The steps after the guard run only if the close succeeded.
QCoro::Task<> OrderActions::wasteNow(Target target, QString orderId)
{
    QPointer<OrderProvider> engine = target.engine;
    auto running
        = guardedAt(target.menu, target.host, u"_wasteOrder"_s, [engine, orderId]() -> QCoro::Task<> {
              if (!engine)
                  throw std::runtime_error("session_expired");
              // Only the order the write-off was asked for; the engine judges it
              // as it is stored when the write-off runs.
              if (!engine->order() || engine->order()->id != orderId)
                  throw std::runtime_error("order_invalid");
              auto writing = engine->closeOrderWithoutPayment(OrderCloseReason::waste);
              co_await std::move(writing);
          });
    const bool done = co_await std::move(running);
    if (!done)
        co_return;
    // The order is closed: its lock goes and the lists follow, whatever
    // became of the menu; the page leaves it.
    ProviderTree *providers = target.providers;
    // The lock is released without waiting for it, so a slow or failed release does not hold up
    // the refresh and the way out of the page.
    if (engine)
        fireAndForget(engine->clearOrderLock(), u"OrderActions clearOrderLock"_s);
    if (auto *orders = providers->dependent<OrdersProvider>()) {
        orders->startGetOrders(true);
        orders->startGetOrdersCounts();
        orders->startGetOrdersCountsByType();
        orders->startGetTablesOccupied();
    }
    // Navigation starts from the menu or, if that is gone, from the navigator. With neither left,
    // the order stays closed and the page is not changed.
    QWidget *where = target.menu ? target.menu.data() : target.host.data();
    if (!where)
        co_return;
    // The settings are read after the close, so a change made meanwhile counts. Tables are shown
    // only if both the floor plan and the redirect are on; otherwise the order list is.
    const auto &latest = providers->restaurant().posConfig();
    const bool toTables = latest && latest->showFloorPlan && latest->tableRedirect;
    auto leaving = toTables ? NavigatorHelper::clearStackAndGo(where, routes::tables, TablesScreenArg {})
                            : NavigatorHelper::clearStackAndGo(where, routes::orders);
    co_await std::move(leaving);
}

// Follows the same pattern as wasteOrder, with the same PIN setting: the target is gathered first,
// then clearing runs at once or from the approval callback.
QCoro::Task<> OrderActions::clearOrder(QString orderId, bool skipPin)
{
    const auto &config = _providers.restaurant().posConfig();
    const Target target {
        .menu = this, .engine = &_engine, .providers = &_providers, .host = navigatorOf(this)};
    if (!skipPin && PassGate::needsApproval(config ? config->passRemoveProduct : 0)) {
        PassGate::ask(this, _context, _providers,
            [target, orderId] { fireAndForget(clearNow(target, orderId), u"OrderActions _clearOrder"_s); });
        co_return;
    }
    auto running = clearNow(target, orderId);
    co_await std::move(running);
}

QCoro::Task<> OrderActions::clearNow(Target target, QString orderId)
{
    QPointer<OrderProvider> engine = target.engine;
    auto running
        = guardedAt(target.menu, target.host, u"_clearOrder"_s, [engine, orderId]() -> QCoro::Task<> {
              if (!engine)
                  throw std::runtime_error("session_expired");
              // The id goes to the engine with the call, so clearing is tied to the order it was
              // asked for without the comparison that wasteNow makes.
              auto writing = engine->clearOrder(orderId);
              co_await std::move(writing);
          });
    const bool done = co_await std::move(running);
    if (!done)
        co_return;
    // Only the order list is refreshed and the page stays where it is, whereas a write-off also
    // drops the lock and leaves the page.
    if (auto *orders = target.providers->dependent<OrdersProvider>())
        orders->startGetOrders(false);
}

} // namespace quelby
