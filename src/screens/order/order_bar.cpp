/*
 * Builds the order screen's top bar and its order switcher from the engine's current order. A
 * change of language, size, wide mode, sync or polling state, or a call from outside, leads to
 * OrderBar::refresh(), which sets texts and visibility first and the tabs last, because their room
 * is what the other widgets leave. A key of what the tabs were last built from lets a refresh that
 * changes none of it keep the buttons. Picking in the switcher runs a coroutine that creates an
 * order if asked to and then replaces the route with the chosen one, while the back button and the
 * tabs hand over to the screen.
 */
#include "order_bar.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "order_calls.h"
#include "order_screen.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "services/app_context.h"
#include "sync/order_polling.h"
#include "sync/sync_provider.h"
#include "widget/assets.h"
#include "widget/bar_back_button.h"
#include "widget/bar_tab_button.h"
#include "widget/count_badge.h"
#include "widget/dropdown_box.h"
#include "widget/follow_language.h"
#include "widget/functions_button.h"
#include "widget/lock_status.h"
#include "widget/lock_time.h"
#include "widget/login_screen_arg.h"
#include "widget/navigator.h"
#include "widget/navigator_helper.h"
#include "widget/notification_box.h"
#include "widget/route_names.h"
#include "widget/shift_status.h"
#include "widget/snack_bar.h"
#include "widget/sync_status_box.h"
#include "widget/table_label.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Climbs the parent chain, starting with the widget itself, to the nearest Navigator. The answer
// is null for a widget that sits in none, so callers must check it.
Navigator *navigatorOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *n = qobject_cast<Navigator *>(p))
            return n;
    }
    return nullptr;
}

// The button is made without a parent: it belongs to the caller until a layout installed on a
// widget takes it in.
QToolButton *imageButton(const QString &icon, const QString &name)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(Assets::icon(icon, QSize(28, 28)));
    b->setIconSize(QSize(28, 28));
    b->setFixedSize(52, 52);
    b->setStyleSheet(u"QToolButton { border: none; }"_s);
    return b;
}

} // namespace

// --- switcher ---------------------------------------------------------------

OrderDropdown::OrderDropdown(ProviderTree &providers, OrderProvider &engine, const OrderCalls &calls, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _engine(engine)
    , _calls(calls)
    , _box(new DropdownBox(this))
    , _table(Theme::label(QString(), 13, Theme::darkGrey, QFont::Normal, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(0);
    _box->setObjectName(u"orderSwitcher"_s);
    _box->setMinimumHeight(40);
    column->addWidget(_box);
    column->addWidget(_table);
    // The pick handler is a coroutine that no one awaits here, so it must deal with its own
    // failures and with the switcher going away meanwhile.
    connect(_box, &DropdownBox::picked, this,
        [this](const QVariant &value) { fireAndForget(onChanged(value.toString()), u"OrderDropdown _onChanged"_s); });
    followLanguage(this, [this] { refresh(); });
}

// Reads the engine anew each time. The entries are set before the value, so that the value is
// chosen among the new entries.
void OrderDropdown::refresh()
{
    const std::optional<PosOrder> &order = _engine.order();
    QList<DropdownEntry> entries;
    for (const PosOrder &o : _engine.similar()) {
        entries.append({.value = o.id,
            .text = tr("Order #") + u' ' + o.code,
            .closedText = tr("Order #") + o.code});
    }
    // The empty value marks the entry that creates an order, and onChanged() tests for exactly
    // that. Orders of type 0 do not get the entry.
    if (order && order->orderType != 0)
        entries.append({.value = QString(), .text = tr("Create new")});
    // With no order, or no similar ones, the value falls back to the empty string, the same value
    // the creating entry carries.
    _box->setEntries(entries);
    _box->setValue(_engine.similar().isEmpty() || !order ? QVariant(QString()) : QVariant(order->id));
    // The chooser asks the width its order number needs, so that the bar
    // leaves it that room (up to its maximum) rather than cut the number.
    QStyleOptionComboBox option;
    option.initFrom(_box);
    // The style adds the frame and the arrow around this text size. The 16 taken off the maximum
    // below are the column's side margins of 8 each: with a maximum of 240, a box that needs 250
    // gets a minimum of 224, and the margins bring it back to 240.
    const QSize text(
        _box->fontMetrics().horizontalAdvance(_box->shownText()) + 2, _box->fontMetrics().height());
    _box->setMinimumWidth(qMin(maximumWidth() - 16,
        _box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, _box).width()));
    QString table;
    const auto &config = _providers.restaurant().posConfig();
    // The call below names its namespace because plain tableLabel would find this class's own
    // member function of that name.
    if (order && config && config->showFloorPlan && !order->tableId.isEmpty())
        table = quelby::tableLabel(_providers.restaurant(), order->tableId);
    _table->setText(table);
    // A hidden label takes no height in the column, which leaves the box all of it.
    _table->setVisible(!table.isEmpty());
}

// Handles a pick: an empty value first creates an order and takes on its id, and from there both
// cases share the navigation at the end. The coroutine can outlive the widget, so after the wait
// no member may be touched before self is checked.
QCoro::Task<> OrderDropdown::onChanged(QString value)
{
    QPointer<OrderDropdown> self(this);
    // A copy, not a reference as in refresh(): the engine's order may change during the wait, and
    // the type, table and id used afterwards must be those of the order the pick was made from.
    const std::optional<PosOrder> order = _engine.order();
    if (!order)
        co_return;
    if (value.isEmpty()) {
        // While one creation is under way a second pick of the entry is dropped, so that two quick
        // presses do not make two orders. Each way out of the creation that still finds the widget
        // must clear the flag, or the entry stays dead.
        if (_busy || !_calls.createOrder) {
            if (!_calls.createOrder)
                logi(u"OrderDropdown _onChanged: creating orders is not available"_s);
            co_return;
        }
        _busy = true;
        try {
            QCoro::Task<QString> creating = _calls.createOrder(order->orderType, order->tableId);
            // Control goes back to the event loop here, and the widget may be deleted before the
            // id arrives.
            value = co_await creating;
        } catch (const DatabaseException &e) {
            // The log entry is written even when the widget is gone; only the message and the
            // reset need it alive.
            loge(u"OrderDropdown _onChanged DatabaseException"_s, e);
            if (self) {
                _busy = false;
                SnackBar::open(this, tr("An error occured while recieving data"));
                // Puts the box back on the open order, as the pick had moved it to the creating
                // entry.
                refresh();
            }
            co_return;
        } catch (const std::exception &e) {
            loge(u"OrderDropdown _onChanged error"_s, e);
            if (self) {
                _busy = false;
                SnackBar::open(this, QString::fromUtf8(e.what()));
                refresh();
            }
            co_return;
        }
        // The order exists by now, but without the widget there is no page to move, so its id is
        // let go.
        if (!self)
            co_return;
        // The lambda takes the engine and the id as parameters and captures nothing: parameters
        // are copied into the coroutine's frame, while captures would die with the temporary
        // lambda at the end of this statement. The lock is not awaited, so navigation does not
        // wait for it.
        fireAndForget(
            [](OrderProvider *engine, QString id) -> QCoro::Task<> { co_await engine->loadOrderLock(true, u"open"_s, id); }(
                &_engine, value),
            u"OrderDropdown loadOrderLock"_s);
        _busy = false;
    }
    // Picking the order that is already open ends here, without reloading the page.
    if (!self || value == order->id)
        co_return;
    if (Navigator *navigator = navigatorOf(this)) {
        OrderScreenArg arg {value, order->tableId, std::nullopt};
        // Type 2 is the one that gets the delivery tab in rebuildTabs(); such an order is opened
        // on its customer tab.
        if (order->orderType == 2)
            arg.tab = OrderTab::customer;
        navigator->replace(routes::order, arg);
    }
}

// --- bar --------------------------------------------------------------------

OrderBar::OrderBar(AppContext &context, ProviderTree &providers, OrderProvider &engine, OrderScreen &screen,
    const OrderCalls &calls, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _engine(engine)
    , _screen(screen)
    , _wide(new WideWatcher(this))
    , _leading(new QWidget)
    , _back(new BarBackButton(QString(), [this] { _screen.leave(); }))
    , _tabRow(new QHBoxLayout)
    , _dropdown(new OrderDropdown(providers, engine, calls, this))
    , _waiter(Theme::label(QString(), 15, Theme::darkGrey))
    , _online(imageButton(u"online_dark"_s, u"onlineMode"_s))
    , _floorPlan(imageButton(u"tables_dark"_s, u"floorPlan"_s))
    , _lock(new LockStatus(
          [this] { return LockStatus::LockValues {_engine.locked(), _engine.orderLock()}; },
          [this](const QString &time, bool locked) -> QWidget * {
              OrderProvider *engine = &_engine;
              return new LockTime(time, locked, _context.clock(), [engine] {
                  fireAndForget(engine->checkIsLocked(), u"LockTime checkIsLocked"_s);
              });
          }))
    , _functions(new FunctionsButton)
{
    // Several members are created without a parent. Adding them to the row below hands them to the
    // bar, so a new widget must be put in the row or given a parent.
    setObjectName(u"orderBar"_s);
    setFixedHeight(56);
    // The bar fits itself to its width on every resize (labels give way to
    // pictures, a narrow window drops the switcher): what its wide layout
    // needs must not hold the window at that width.
    setMinimumWidth(1);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#orderBar { background: white; }"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *leadingRow = new QHBoxLayout(_leading);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    leadingRow->addWidget(_back);
    row->addWidget(_leading);
    _tabRow->setSpacing(0);
    row->addLayout(_tabRow, 2);
    // The tabs keep their whole labels; the switcher takes what is left, up
    // to half of the title row.
    _dropdown->setMaximumWidth(240);
    row->addWidget(_dropdown, 1);
    // A first and last name share the 100 pixels on two lines rather than
    // lose their end.
    _waiter->setMaximumWidth(100);
    _waiter->setWordWrap(true);
    _waiter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(_waiter);
    auto *onlineBadge = new CountBadge(QString(), Theme::red, _online);
    onlineBadge->setObjectName(u"onlineBadge"_s);
    // The badge is in no layout: it is a child of the button placed by hand over its upper right
    // part, and refresh() finds it again as that child.
    onlineBadge->move(30, 2);
    row->addWidget(_online);
    row->addWidget(_floorPlan);
    row->addWidget(_lock);
    row->addWidget(new NotificationBox(providers));
    row->addWidget(_functions);
    row->addWidget(new SyncStatusBox(providers));
    row->addWidget(new ShiftStatus(providers));

    connect(_online, &QToolButton::clicked, this, [this] {
        fireAndForget(NavigatorHelper::clearStackAndGo(
                          this, routes::login, LoginScreenArg {.offline = false, .skipPin = true}), u"OrderBar online mode"_s);
    });
    connect(_floorPlan, &QToolButton::clicked, this, [this] {
        fireAndForget(NavigatorHelper::clearStackAndGo(this, routes::tables), u"OrderBar floor plan"_s);
    });
    // These connections cover the width, the sync state and the polled counts. None of them
    // follows the engine, so whoever changes the order must call refresh() for the bar to show it.
    connect(_wide, &WideWatcher::wideChanged, this, &OrderBar::refresh);
    connect(&providers.sync(), &SyncProvider::changed, this, &OrderBar::refresh);
    connect(providers.sync().polling(), &OrderPolling::changed, this, &OrderBar::refresh);
    followLanguage(this, [this] {
        _back->setLabel(tr("Orders"));
        // The tab key holds no translated label, so a new language alone might leave it equal and
        // the old labels standing. A built key is never empty, hence clearing it forces a rebuild.
        _tabKey.clear();
        refresh();
    });
}

// Can be called at any time and without an order: the switcher, the waiter and the tabs then
// disappear. The order of the steps matters only in that all widths and visibilities must be
// settled before the tabs are measured.
void OrderBar::refresh()
{
    const bool wide = _wide->wide();
    const int width = window() ? window()->width() : 0;
    // The label of the back button may need more than the bar's 110.
    _leading->setMinimumWidth(wide ? 110 : 56);
    // In a narrow window minimum and maximum are both 56, which fixes the width; in a wide one the
    // maximum is lifted again.
    _leading->setMaximumWidth(wide ? QWIDGETSIZE_MAX : 56);
    const std::optional<PosOrder> &order = _engine.order();
    const bool switcher = wide && order.has_value();
    // The switcher is refreshed only while shown, and before the tabs, because its size hint
    // counts in their room.
    _dropdown->setVisible(switcher);
    if (switcher)
        _dropdown->refresh();
    QString waiter;
    if (order) {
        for (const PosUser &u : _providers.restaurant().waiters()) {
            if (u.id == order->userId)
                waiter = u.name;
        }
    }
    // An order whose user is not among the waiters leaves the name empty, and the label is then
    // hidden.
    _waiter->setText(waiter);
    Theme::setPlainToolTip(_waiter, waiter);
    // This limit is on the window's width and apart from the wide mode: at 964 the name is hidden,
    // at 965 it shows.
    _waiter->setVisible(width >= 965 && !waiter.isEmpty());
    _online->setVisible(wide);
    // The count of the server's open orders, as the main bar shows it.
    if (auto *badge = _online->findChild<CountBadge *>()) {
        const int count = _providers.sync().polling()->apiOrdersCount();
        badge->setText(QString::number(count));
        badge->setVisible(count > 0);
    }
    const auto &config = _providers.restaurant().posConfig();
    _floorPlan->setVisible(wide && config && config->showFloorPlan);
    _functions->setVisible(wide);
    // The countdown comes and goes with the lock: its room is kept, so that
    // no button of the bar moves under a finger between two openings.
    _lock->setCountdownRoom(wide ? LockTime::widestTextWidth() : 0);
    _lock->refresh();
    // Last: the tabs take the room the rest of the bar leaves them.
    rebuildTabs();
}

void OrderBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize changes the room for the tabs even when the wide mode stays the same, so the
    // watcher's signal alone would not do.
    refresh();
}

// Sums the widths the shown widgets ask for and takes them from the bar's width. The row has no
// margins or spacing; if it gets some, they must be counted here too. The result can be negative
// in a tight bar, and labels then do not fit.
int OrderBar::roomForTabs() const
{
    int used = 0;
    const QLayout *row = layout();
    for (int i = 0; i < row->count(); ++i) {
        const QWidget *w = row->itemAt(i)->widget();
        // The tab row is a nested layout, so its widget is null and the tabs do not count against
        // themselves. isHidden() is used since isVisible() is also false for every child as long
        // as the window is not yet shown.
        if (!w || w->isHidden())
            continue;
        // The switcher counts with its hint up to its maximum: one that asks for 300 with a
        // maximum of 240 takes 240.
        if (w == _dropdown)
            used += qMin(_dropdown->maximumWidth(), _dropdown->sizeHint().width());
        else
            used += qMax(w->minimumWidth(), w->sizeHint().width());
    }
    return width() - used;
}

// Rebuilds the buttons only if the key differs, so whatever changes the look of a tab must be part
// of the key.
void OrderBar::rebuildTabs()
{
    const std::optional<PosOrder> &order = _engine.order();
    const bool wide = _wide->wide();
    QList<OrderTab> tabs;
    if (order) {
        tabs = {OrderTab::receipt, OrderTab::customer};
        if (order->orderType == 2)
            tabs.append(OrderTab::delivery);
        else if (order->orderType == 1)
            tabs.append(OrderTab::takeout);
    }
    // Reads the order without a check, which holds because it is called only for listed tabs, and
    // without an order the list is empty.
    const auto done = [&](OrderTab tab) {
        switch (tab) {
        case OrderTab::receipt:
            return !_engine.items().isEmpty();
        case OrderTab::customer:
            return !order->clientId.isEmpty();
        case OrderTab::delivery:
            return order->clientAddressId != 0;
        case OrderTab::takeout:
            return true;
        }
        return false;
    };
    const int room = roomForTabs();
    // Joins wide mode, room, current tab and each tab with its done mark. A wide bar with 420 left
    // begins with "1|420|". In a narrow window the mark is left out, as pictures do not show it.
    QString key
        = QString::number(wide) + u'|' + QString::number(room) + u'|' + orderTabText(_screen.currentTab());
    for (OrderTab t : tabs)
        key += u'|' + orderTabText(t) + (wide && done(t) ? u"+"_s : u"-"_s);
    if (key == _tabKey)
        return;
    _tabKey = key;
    // Deleting a button also takes it out of the tab row, so only the list needs clearing.
    qDeleteAll(_tabs);
    _tabs.clear();
    _tabOrder = tabs;
    // A wide window shows the tabs' labels where they fit whole beside the
    // rest of the bar (the Italian ones do not at 800 pixels); otherwise the
    // tabs show their pictures, as in a narrow window.
    addTabs(tabs, done, wide);
    if (wide) {
        int needed = 0;
        for (const BarTabButton *button : std::as_const(_tabs))
            needed += button->sizeHint().width();
        // Three labels of 120, 130 and 140 need 390: with a room of 400 they stay, with 380 all
        // three tabs turn into pictures together.
        if (needed > room) {
            qDeleteAll(_tabs);
            _tabs.clear();
            addTabs(tabs, done, false);
        } else {
            // Their room is counted: the layout must not share it out by
            // stretch and cut a label.
            for (BarTabButton *button : std::as_const(_tabs))
                button->setMinimumWidth(button->sizeHint().width());
        }
    }
}

// Appends to the row and the list without clearing them, so the caller must have removed the old
// buttons.
void OrderBar::addTabs(const QList<OrderTab> &tabs, const std::function<bool(OrderTab)> &done, bool labelled)
{
    for (OrderTab tab : tabs) {
        QString label;
        QString icon;
        switch (tab) {
        case OrderTab::receipt:
            label = tr("Receipt");
            icon = u"cart"_s;
            break;
        case OrderTab::customer:
            label = tr("Customer");
            icon = u"person"_s;
            break;
        case OrderTab::delivery:
            label = tr("Delivery");
            icon = u"van"_s;
            break;
        case OrderTab::takeout:
            label = tr("Takeout");
            icon = u"box"_s;
            break;
        }
        const bool active = tab == _screen.currentTab();
        QLabel *picture = nullptr;
        if (!labelled) {
            picture = Theme::plainLabel();
            picture->setAlignment(Qt::AlignCenter);
            picture->setPixmap(Assets::pixmap(icon, QSize(26, 26), devicePixelRatioF(),
                active ? QColor(Qt::white) : Theme::darkGrey));
        }
        auto *button = new BarTabButton(
            labelled ? label : QString(), [this, tab] { _screen.tabSelected(tab); }, active,
            labelled && done(tab), picture);
        // The name keeps what follows the first dot of the tab's text: "a.b" gives "tab_b".
        button->setObjectName(u"tab_"_s + orderTabText(tab).section(u'.', 1));
        // Set in both forms, since a tab that shows only its picture has no other text to tell
        // what it is.
        button->setAccessibleName(label);
        button->setToolTip(label);
        _tabRow->addWidget(button);
        _tabs.append(button);
    }
}

} // namespace quelby
