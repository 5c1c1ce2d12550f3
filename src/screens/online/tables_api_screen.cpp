/*
 * Shows one online order, or the orders of one table, and carries out editing, confirming,
 * cancelling and printing on it. The loads fill `_d`, the state that refresh() and its helpers
 * turn into widgets; the actions change `_d` or post to the server, then show the result or close
 * the screen. Save, confirm and cancel share `_busy` through begin() and end(), so one of them
 * runs at a time. When an answer is lost, `_busy` stays set and the next successful read, between
 * beforeRead() and afterRead(), settles what became of the action. Coroutines and callbacks hold a
 * QPointer to the screen, since it may be deleted while they wait.
 */
#include "screens/online/tables_api_screen.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "network/order_api.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/network_failure.h"
#include "screens/online/online_cart_controls.h"
#include "screens/online/online_controls.h"
#include "screens/online/online_external_actions.h"
#include "screens/online/online_navigation.h"
#include "sync/sync_provider.h"
#include "widget/assets.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// An accepting action: the order goes to the kitchen, its tickets printed.
bool accepts(const OrderAction &action)
{
    return action.actionType == u"ACCEPT" || action.actionType == u"IN_PREPARATION";
}

// Tells whether the choice of a receipt makes sense for the order. With menuOrder, types 1
// (pick-up) and 2 (delivery) give true and a table order gives false. Without a restaurant the
// empty optional equals neither value, so the result is false.
bool takesReceipts(std::optional<RestaurantIntegration> integration, qint64 orderType)
{
    return integration == RestaurantIntegration::onlinePaymentWithPOS
        || (integration == RestaurantIntegration::menuOrder && (orderType == 1 || orderType == 2));
}

// Separates options from the cart lines they hang under: a parent id of 1 or more marks an option,
// 0 a line of its own. The cart calls take the result as the flag for where to look up the id.
bool isOption(const OrderItem &row)
{
    return row.itemParentId >= 1;
}

// The switch has no default label, so a compiler can warn when an enumerator is added without a
// text. `none` and a value outside the enum both end at the last return.
QString courierTypeText(CourierType type)
{
    switch (type) {
    case CourierType::onFoot:
        return TablesApiScreen::tr("On foot or by bike");
    case CourierType::bicycle:
        return TablesApiScreen::tr("By motorbike");
    case CourierType::car:
        return TablesApiScreen::tr("By car");
    case CourierType::external:
        return TablesApiScreen::tr("External");
    case CourierType::none:
        break;
    }
    return TablesApiScreen::tr("Not selected");
}

} // namespace

// The common part of the two public constructors, told apart by the `Built` tag: it makes the
// widgets but loads and shows nothing. Members are initialised in the order of their declaration,
// so `_d` has to be declared before `_colorLine`, which reads its colour. Most widgets start
// without a parent and get one when build() puts them into layouts.
TablesApiScreen::TablesApiScreen(ProviderTree &providers, TablesApiScreenArg arg, QWidget *parent, Built)
    : QWidget(parent)
    , _providers(providers)
    , _arg(std::move(arg))
    , _bar(new TableAppBar(providers))
    , _timeLine(new TimeLine)
    , _timeExtLine(new TimeExtLine)
    , _colorLine(new ColorLine(_d.statusColor, 5))
    , _top(new QVBoxLayout)
    , _payment(new QWidget)
    , _pending(new QWidget)
    , _comment(new QWidget)
    , _commentCaption(Theme::label(QString(), 16, Theme::navy, QFont::Medium))
    , _commentText(Theme::label(QString(), 16, Theme::navy))
    , _delivery(new QWidget)
    , _rows(nullptr)
    , _receipt(new QCheckBox)
    , _receiptLine(new QWidget)
    , _actionRow(new QWidget)
    , _cancelSpace(new QWidget)
    , _actions(new QVBoxLayout)
{
    build();
}

// Opens the screen and starts its loads. The order and the printers load independently and may
// finish in either order: the first arrives on screen through afterRead(), the second through
// refreshActions().
TablesApiScreen::TablesApiScreen(ProviderTree &providers, TablesApiScreenArg arg, QWidget *parent)
    : TablesApiScreen(providers, std::move(arg), parent, Built {})
{
    logd(u"TablesApiScreen initState"_s);
    // Both ids open one order; anything else opens the table.
    if (!_arg.orderId.isEmpty() && !_arg.tableId.isEmpty()) {
        fireAndForget(loadOrderItems(_arg.orderId), u"TablesApiScreen _loadOrderItems"_s);
    } else {
        // Set before the refresh() below, which chooses the header line by it. reread() later
        // picks the matching load by the same flag.
        _d.tableMode = true;
        fireAndForget(loadTableOrders(_arg.tableId), u"TablesApiScreen _loadTableOrders"_s);
    }
    fireAndForget(loadPrinter(), u"TablesApiScreen _loadPrinter"_s);
    refresh();
}

// Opens the screen on a state that is handed over ready-made, without starting a load. refresh()
// is needed here because build() leaves the state-dependent blocks hidden or empty.
TablesApiScreen::TablesApiScreen(ProviderTree &providers, TablesApiScreenArg arg, OnlineDetail detail,
    QList<PrinterSettings> printers, std::optional<QList<OrderAction>> channelActions, QWidget *parent)
    : TablesApiScreen(providers, std::move(arg), parent, Built {})
{
    _d = std::move(detail);
    _printers = std::move(printers);
    _channelActions = std::move(channelActions);
    refresh();
}

// Builds the fixed frame once: header blocks, scrolling cart and action area. What depends on the
// order is filled in, shown or hidden later by refresh(), so the holders and layouts made here
// must exist before its first call.
void TablesApiScreen::build()
{
    QPointer<TablesApiScreen> self(this);
    // Turns a coroutine method into a plain button callback. The pointer is tested at the click,
    // and `data()` is needed because QPointer has no `->*` operator of its own.
    const auto run = [self](QCoro::Task<> (TablesApiScreen::*action)(), const QString &name) {
        return [self, action, name] {
            if (self)
                fireAndForget((self.data()->*action)(), name);
        };
    };
    _edit = new OnlineSmallButton({.onPressed =
                                       [self] {
                                           if (self)
                                               self->edit();
                                       },
        .style = OnlineBtnStyle::white});
    _cancel = new OnlineSmallButton({.onPressed =
                                         [self] {
                                             if (self)
                                                 self->cancel();
                                         },
        .style = OnlineBtnStyle::red});
    _save = new OnlineSmallButton(
        {.onPressed = run(&TablesApiScreen::save, u"TablesApiScreen _save"_s), .style = OnlineBtnStyle::red});
    _confirm
        = new OnlineSmallButton({.onPressed = run(&TablesApiScreen::confirm, u"TablesApiScreen _confirm"_s),
            .style = OnlineBtnStyle::green});
    _print = new OnlineSmallButton({.onPressed =
                                        [self] {
                                            if (self)
                                                self->print();
                                        },
        .style = OnlineBtnStyle::green});

    // The comment block.
    _comment->setAttribute(Qt::WA_StyledBackground, true);
    _comment->setObjectName(u"onlineComment"_s);
    // The id selector keeps the background and the rounding on this box; an unqualified rule would
    // be inherited by the labels inside it.
    _comment->setStyleSheet(u"#onlineComment { background: #FFE092; border-radius: 10px; }"_s);
    _commentText->setWordWrap(true);
    auto *commentPicture = Theme::plainLabel();
    commentPicture->setPixmap(Assets::pixmap(u"double_exclamation_mark"_s, QSize(20, 20), 2.0));
    auto *commentColumn = new QVBoxLayout;
    commentColumn->addWidget(_commentCaption);
    commentColumn->addWidget(_commentText);
    auto *commentRow = new QHBoxLayout(_comment);
    commentRow->setContentsMargins(12, 10, 12, 10);
    commentRow->addWidget(commentPicture, 0, Qt::AlignTop);
    commentRow->addLayout(commentColumn, 1);
    _comment->hide();

    _top->setContentsMargins(0, 0, 0, 0);
    _top->setSpacing(0);
    _top->addWidget(_timeLine);
    _top->addWidget(_timeExtLine);
    _top->addSpacing(5);
    _top->addWidget(_colorLine);
    _top->addSpacing(25);
    for (QWidget *holder : {_payment, _pending}) {
        // replaceBlock() fills and empties the holder through this layout, so it has to be there
        // before the first refresh().
        new QVBoxLayout(holder);
        holder->hide();
        _top->addWidget(holder);
    }
    _top->addWidget(_comment);
    new QVBoxLayout(_delivery);
    _delivery->hide();
    _top->addSpacing(15);
    _top->addWidget(_delivery);

    // The cart.
    auto *rowsHolder = new QWidget;
    _rows = new QVBoxLayout(rowsHolder);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    // The stretch pushes the rows to the top and stays the last item of the layout. rebuildRows()
    // counts on it: it clears down to one item and inserts in front of it.
    _rows->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowsHolder->setObjectName(u"onlineCart"_s);
    rowsHolder->setStyleSheet(u"#onlineCart { background: white; }"_s);
    scroll->setWidget(rowsHolder);

    // The receipt choice.
    auto *receiptText = Theme::label(QString(), 19, Theme::main);
    auto *receiptRow = new QHBoxLayout(_receiptLine);
    receiptRow->setContentsMargins(0, 20, 0, 0);
    receiptRow->addStretch();
    receiptRow->addWidget(receiptText);
    receiptRow->addWidget(_receipt);
    _receipt->setStyleSheet(u"QCheckBox::indicator { width: 28px; height: 28px; }"_s);
    connect(_receipt, &QCheckBox::toggled, this, &TablesApiScreen::setNoReceipt);

    // The action row.
    auto *actionRow = new QHBoxLayout(_actionRow);
    actionRow->setContentsMargins(0, 20, 0, 30);
    actionRow->setSpacing(0);
    // The buttons take their share first; the spaces take what is left.
    actionRow->addWidget(_edit, 100);
    // A widget instead of a plain stretch, so that refreshActions() can hide this gap together
    // with the cancel button.
    actionRow->addWidget(_cancelSpace, 1);
    actionRow->addWidget(_cancel, 100);
    actionRow->addStretch(1);
    actionRow->addWidget(_save, 100);
    actionRow->addWidget(_confirm, 100);
    // "Print" has a holder of its own because it is shown when the action row is not.
    // refreshActions() reaches the holder as the button's parent widget.
    auto *printHolder = new QWidget;
    auto *printRow = new QHBoxLayout(printHolder);
    printRow->setContentsMargins(0, 20, 0, 30);
    printRow->addWidget(_print);

    _actions->setContentsMargins(0, 0, 0, 0);
    _actions->setSpacing(0);
    _actions->addWidget(_receiptLine);
    _actions->addWidget(_actionRow);
    _actions->addWidget(printHolder);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(20, 20, 20, 0);
    content->setSpacing(0);
    content->addLayout(_top);
    // The cart takes the height that is left and scrolls within it, so the header above and the
    // actions below stay in view.
    content->addWidget(scroll, 1);
    content->addLayout(_actions);

    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"tablesApiScreen"_s);
    setStyleSheet(u"#tablesApiScreen { background: white; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar);
    column->addLayout(content, 1);

    // Table names, the currency and the integration come from this provider and may arrive or
    // change after the order did, so the whole screen is derived again.
    connect(&_providers.restaurant(), &RestaurantProvider::changed, this, &TablesApiScreen::refresh);
    followLanguage(this, [this, receiptText] {
        receiptText->setText(tr("Do not print the receipt"));
        // This text depends on the mode as well as on the language, so refreshActions() sets it
        // too; the two places have to agree.
        _edit->setText(_d.editMode ? tr("Cancel") : tr("Edit"));
        _cancel->setText(tr("Cancel"));
        _save->setText(tr("Save"));
        _confirm->setText(tr("Confirm"));
        _print->setText(tr("Print"));
        _commentCaption->setText(tr("Comment") + u" "_s);
    });
}

TablesApiScreen::~TablesApiScreen() = default;

// Read from the provider at the moment of the call, not kept. Empty while no restaurant is set;
// restaurantId() and currency() give an empty string in that case.
std::optional<RestaurantIntegration> TablesApiScreen::integration() const
{
    const std::optional<PosRestaurant> &restaurant = _providers.restaurant().restaurant();
    return restaurant ? std::optional(restaurant->integration) : std::nullopt;
}

QString TablesApiScreen::restaurantId() const
{
    const std::optional<PosRestaurant> &restaurant = _providers.restaurant().restaurant();
    return restaurant ? restaurant->id : QString();
}

QString TablesApiScreen::currency() const
{
    const std::optional<PosRestaurant> &restaurant = _providers.restaurant().restaurant();
    return restaurant ? restaurant->currency : QString();
}

// ---- loading

QCoro::Task<> TablesApiScreen::loadTableOrders(QString tableId)
{
    // The screen may be deleted during a wait, so `self` is tested after each one before a member
    // is touched. `tableId` is taken by value because the coroutine's frame then owns it; a
    // reference could dangle once the caller has gone on.
    QPointer<TablesApiScreen> self(this);
    // Taken before the first wait, so the answer is read under the integration that held when it
    // was asked for, even if the restaurant changes meanwhile.
    const std::optional<RestaurantIntegration> kind = integration();
    try {
        auto listing = OrderApi::listOrdersByTable(restaurantId(), tableId);
        const OrderFullList answer = co_await std::move(listing);
        if (!self)
            co_return;
        // The tables are waited for before the answer is shown, so that refresh() can look up the
        // table's name for the title.
        auto tables = loadTablesApiOnce(_providers.restaurant());
        co_await std::move(tables);
        if (!self)
            co_return;
        // The three steps belong together in this order: beforeRead() may replace `_d`, the load
        // fills it, and afterRead() compares its statuses with those noted before a lost answer.
        beforeRead();
        _d.loadTable(answer, kind);
        afterRead();
    } catch (const std::exception &e) {
        // An answer that cannot be read, or that is another restaurant's,
        // fails as a server error does: the person is offered a retry.
        loge(u"TablesApiScreen load failed"_s, e);
        if (!self)
            co_return;
        // A failed read does not reach afterRead(). If an action's answer is still unsure,
        // `_unsure` and `_busy` therefore stay set, and the screen's own buttons stay disabled
        // until a retried read succeeds.
        failed(NetworkFailure::of(e), [self, tableId] {
            if (self)
                fireAndForget(self->loadTableOrders(tableId), u"TablesApiScreen retry"_s);
        });
    }
}

// The counterpart of loadTableOrders() for a single order, with the same waits and the same
// failure path. In addition the answer is checked against the restaurant that asked.
QCoro::Task<> TablesApiScreen::loadOrderItems(QString orderId)
{
    QPointer<TablesApiScreen> self(this);
    const std::optional<RestaurantIntegration> kind = integration();
    const QString asked = restaurantId();
    try {
        auto loading = OrderApi::getOrder(orderId);
        const OrderFull answer = co_await std::move(loading);
        if (!self)
            co_return;
        // Compared with the id noted before the request, not with the current one. This comes
        // before beforeRead(), so a refused answer leaves `_d` as it was.
        OrderApi::refuseForeign(answer, asked);
        auto tables = loadTablesApiOnce(_providers.restaurant());
        co_await std::move(tables);
        if (!self)
            co_return;
        beforeRead();
        _d.loadOrder(answer, kind);
        afterRead();
    } catch (const std::exception &e) {
        // An answer that cannot be read, or that is another restaurant's,
        // fails as a server error does: the person is offered a retry.
        loge(u"TablesApiScreen load failed"_s, e);
        if (!self)
            co_return;
        failed(NetworkFailure::of(e), [self, orderId] {
            if (self)
                fireAndForget(self->loadOrderItems(orderId), u"TablesApiScreen retry"_s);
        });
    }
}

QCoro::Task<> TablesApiScreen::loadPrinter()
{
    // Failures end here with a snack bar. A coroutine that awaits this method therefore goes on
    // afterwards and has to look for itself whether `_printers` is still empty.
    QPointer<TablesApiScreen> self(this);
    try {
        auto loading = _providers.restaurant().getPrinterConfig();
        const QList<PrinterSettings> all = co_await std::move(loading);
        if (!self)
            co_return;
        QList<PrinterSettings> receipts;
        for (const PrinterSettings &printer : all) {
            // Kitchen printers and entries without a printer are left out, so an empty `_printers`
            // means that no receipt printer is set up. That decides on the receipt choice, on
            // "Print" and on whether a confirmed order is printed from here.
            if (printer.printer && !printer.isKitchen)
                receipts.append(printer);
        }
        _printers = receipts;
        // Among the widgets only the action area depends on the printers, so the rows and blocks
        // are left alone.
        refreshActions();
    } catch (const DatabaseException &e) {
        loge(u"TablesApiScreen _loadPrinter DatabaseException"_s, e);
        if (self)
            SnackBar::open(this, tr("An error occured while recieving data"));
    } catch (const std::exception &e) {
        loge(u"TablesApiScreen _loadPrinter error"_s, e);
        if (self)
            SnackBar::open(this, QString::fromUtf8(e.what()));
    }
}

void TablesApiScreen::failed(const NetworkException &error, std::function<void()> retry)
{
    showOnlineFailure(this, error, std::move(retry));
}

// ---- showing

void TablesApiScreen::refresh()
{
    // Derives the whole screen from `_d` and the restaurant and keeps no other record of what is
    // shown, so it can be called again after a change to either. It deletes and remakes the blocks
    // and cart rows, so pointers to those widgets do not outlive a call.
    QString title;
    if (_d.orderType == 2) {
        title = tr("Delivery") + u" "_s + _d.orderNumber;
    } else if (_d.orderType == 1) {
        title = tr("Pick-up") + u" "_s + _d.orderNumber;
    } else {
        // The title stays empty while the tables are not loaded or do not hold this id; a later
        // change of the provider runs this again.
        const auto &tables = _providers.restaurant().tablesApi();
        if (tables && tables->contains(_arg.tableId))
            title = tables->value(_arg.tableId).name;
    }
    _bar->setTitle(title, _d.isExternal && _d.order ? _d.order->item.externalSystem : QString());
    // For pick-up and delivery the title holds the kind and number, such as "Delivery 34", which
    // is not a table's name, so the table line gets an empty one.
    const QString tableName = _d.orderType == 1 || _d.orderType == 2 ? QString() : title;
    _timeLine->setVisible(!_d.tableMode);
    _timeExtLine->setVisible(_d.tableMode);
    _timeLine->setTexts(_d.time, _d.waitingText(), _d.itemsCountText());
    _timeExtLine->setTexts(tableName, _d.time, _d.waitingText());
    _colorLine->setColor(_d.statusColor);
    _colorLine->setLineHeight(_d.tableMode ? 1 : 5);

    // The blocks under the colour line.
    replaceBlock(
        _payment, _d.showPayment ? new PaymentBlock(OrderStatus::ready2pay, _d.paymentMethod) : nullptr, 10);
    replaceBlock(
        _pending, _d.showPendingPayment ? new PendingPaymentBlock(_d.paid, _d.due, currency()) : nullptr, 10);
    _comment->setVisible(!_d.comment.isEmpty());
    _commentText->setText(_d.comment);
    QWidget *delivery = nullptr;
    // Contact details belong to a single pick-up or delivery order and are left out in table mode.
    // `_d.order` is empty until a read succeeds, so the rate and courier texts depend on `h` being
    // set; a pick-up gets them empty in either case.
    if (!_d.tableMode && (_d.orderType == 1 || _d.orderType == 2)) {
        const bool isDelivery = _d.orderType == 2;
        const OrderOut *h = _d.order ? &_d.order->item : nullptr;
        delivery = new DeliveryInfo(_d.client, _d.deliveryAddress,
            isDelivery ? tr("Delivery info:") : tr("Pick-up info:"),
            isDelivery && h ? h->deliveryRate : QString(),
            isDelivery && h ? courierTypeText(h->courierType) : QString());
    }
    replaceBlock(_delivery, delivery, 10);
    rebuildRows();
    refreshActions();
}

// Swaps the content of a holder and takes over `block`, which the holder then owns. A null block
// empties and hides the holder, so its margins take no room.
void TablesApiScreen::replaceBlock(QWidget *holder, QWidget *block, int spaceBelow)
{
    QLayout *column = holder->layout();
    // takeAt() removes the item from the layout but deletes neither the item nor its widget, so
    // both are deleted here.
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    holder->setVisible(block != nullptr);
    if (!block)
        return;
    column->setContentsMargins(0, 0, 0, spaceBelow);
    column->addWidget(block);
}

void TablesApiScreen::rebuildRows()
{
    // Stops at one item, the stretch that build() added last.
    while (_rows->count() > 1) {
        QLayoutItem *item = _rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    QPointer<TablesApiScreen> self(this);
    const OnlineRowCall onPlus = [self](const OrderItem &row) {
        if (self)
            self->plus(row);
    };
    const OnlineRowCall onMinus = [self](const OrderItem &row) {
        if (self)
            self->minus(row);
    };
    const auto dismissible = [self](QWidget *child, const OrderItem &row) -> QWidget * {
        // `row` is captured by value: the callback runs long after this loop, when a reference
        // into the cart's list may no longer be valid.
        return new DismissibleItem(child, [self, row] {
            if (self)
                self->dismiss(row);
        });
    };
    const QString money = currency();
    const bool editing = _d.editMode;
    // The next free place in the layout. A line at 0 with two options puts these at 1 and 2 and
    // the following row at 3, with the stretch still behind them.
    int at = 0;
    for (const OrderItem &row : std::as_const(_d.cart.items)) {
        if (row.isOrder) {
            _rows->insertWidget(at++, new OnlineCartHeader(row));
            continue;
        }
        if (row.isInfo) {
            _rows->insertWidget(at++, new CartInfo(row, money));
        } else {
            // A row whose id is 0 or negative stays read-only in edit mode: it gets neither
            // working quantity buttons nor the wrapper for dismissing it.
            const bool editable = editing && row.id > 0;
            auto *line = new OnlineCartItem(row, money, editable, onPlus, onMinus);
            // refreshRows() finds the cart item again by this id. It is set on the line itself,
            // not on the wrapper that may go around it.
            line->setProperty("rowId", row.id);
            _rows->insertWidget(at++, editable ? dismissible(line, row) : line);
        }
        // Options are kept apart from the lines, under the id of the line they belong to, and are
        // shown directly below it. A line without an entry has none, and info rows are not looked
        // at for options.
        const auto under = _d.cart.options.constFind(row.id);
        if (row.isInfo || under == _d.cart.options.cend())
            continue;
        for (const OrderItem &option : *under) {
            QWidget *shown = new CartOption(option, money, editing, onPlus, onMinus);
            shown->setProperty("rowId", option.id);
            _rows->insertWidget(at++, editing ? dismissible(shown, option) : shown);
        }
    }
}

// Used after plus and minus, which are called from inside a row control: updating in place leaves
// that control standing during its own call. It suits changed quantities only; when rows come or
// go, rebuildRows() is needed.
void TablesApiScreen::refreshRows()
{
    // Quantities changed in place: each row control shows its row again.
    for (QWidget *row : cartRows()) {
        QWidget *shown = row;
        // In edit mode the row sits inside a DismissibleItem, while the id property is on the
        // child, so the wrapper is opened first. Headers and info rows match neither cast below
        // and are passed over.
        if (auto *wrapper = qobject_cast<DismissibleItem *>(row))
            shown = wrapper->child();
        if (auto *line = qobject_cast<OnlineCartItem *>(shown)) {
            // The second argument chooses between lines (false) and options (true). A row that is
            // no longer found keeps what it shows.
            if (const OrderItem *item = _d.cart.find(line->property("rowId").toLongLong(), false))
                line->show(*item);
        } else if (auto *option = qobject_cast<CartOption *>(shown)) {
            if (const OrderItem *item = _d.cart.find(option->property("rowId").toLongLong(), true))
                option->show(*item);
        }
    }
}

QList<QWidget *> TablesApiScreen::cartRows() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < _rows->count(); ++i) {
        // The closing stretch has no widget and is skipped. Dismissible rows are returned as their
        // wrapper.
        if (QWidget *row = _rows->itemAt(i)->widget())
            rows.append(row);
    }
    return rows;
}

// Decides which of the action groups is on show. With actions enabled it is the edit, cancel and
// confirm row, or the external block for an external order; with actions disabled it is "Print",
// provided a receipt printer exists. It has to run after a change to `_d`'s mode flags,
// `_printers` or `_busy`.
void TablesApiScreen::refreshActions()
{
    const std::optional<PosConfig> &config = RestaurantProvider::cachedPosConfig();
    const bool onlineReceipt = config && config->onlineReceipt;
    _receiptLine->setVisible(_d.actionsEnabled && !_printers.isEmpty()
        && takesReceipts(integration(), _d.orderType) && onlineReceipt && !_d.externalInProgress);
    {
        // Without the blocker setChecked() would emit toggled() and run setNoReceipt() for a
        // change that no user made.
        const QSignalBlocker quiet(_receipt);
        _receipt->setChecked(_d.noReceipt);
    }
    _actionRow->setVisible(_d.actionsEnabled && !_d.isExternal);
    _edit->setVisible(!_d.hideEdit);
    _edit->setText(_d.editMode ? tr("Cancel") : tr("Edit"));
    _cancel->setVisible(!_d.editMode);
    _cancelSpace->setVisible(!_d.editMode);
    _save->setVisible(_d.editMode);
    _confirm->setVisible(!_d.editMode);
    fitActionButtons();
    for (OnlineSmallButton *button : {_edit, _cancel, _save, _confirm, _print})
        button->setEnabled(!_busy);

    const bool external = _d.actionsEnabled && _d.isExternal;
    // Made once, when an external order first offers actions, and only shown or hidden afterwards,
    // so a later refresh() keeps the same control.
    if (external && !_external) {
        QPointer<TablesApiScreen> self(this);
        const QPointer<ProviderTree> providers(&_providers);
        const TablesApiScreenArg arg = _arg;
        // The answer to a confirmed action is carried out whether or not
        // this detail was rebuilt or left meanwhile: an accepted order's
        // tickets are printed all the same.
        _external = new OnlineExternalOrderActions(_providers, _arg.orderId, _channelActions,
            [self, providers, arg](const OrderAction &action, const QList<OrderAction> &, QWidget *host) {
                if (self)
                    fireAndForget(self->externalDone(action), u"TablesApiScreen _externalDone"_s);
                else if (accepts(action))
                    fireAndForget(printAccepted(providers, host, arg), u"TablesApiScreen _externalDone"_s);
            });
        // Placed right behind the action row: with the receipt line at 0 and the action row at 1
        // it goes to 2, and the print holder moves to 3.
        _actions->insertWidget(_actions->indexOf(_actionRow) + 1, _external);
    }
    if (_external)
        _external->setVisible(external);
    // The holder is hidden, not just the button, so that its margins disappear with it.
    _print->parentWidget()->setVisible(!_d.actionsEnabled && !_printers.isEmpty());
}

void TablesApiScreen::fitActionButtons()
{
    // A third of the room each, or a half when two share the row; the
    // widths follow the window without ever widening it.
    const int room = qMax(0, window()->width() - 50);
    const int third = room / 3;
    const int half = room / 2;
    const auto fit = [](OnlineSmallButton *button, int width) {
        // The minimum is cleared first, since a minimum above the new maximum would win and could
        // widen the window.
        button->setMinimumWidth(0);
        button->setMaximumWidth(width);
    };
    // The widths follow the number of visible buttons: edit and save in edit mode, cancel and
    // confirm when edit is hidden, otherwise edit, cancel and confirm.
    fit(_edit, _d.editMode ? half : third);
    fit(_cancel, _d.hideEdit ? half : third);
    fit(_save, half);
    fit(_confirm, _d.hideEdit ? half : third);
}

void TablesApiScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitActionButtons();
}

void TablesApiScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // Rows, headers and unit words follow the new language.
        _d.cart.retitle();
        // Comes after retitle(), because rebuildRows() makes the rows from the texts held in the
        // cart.
        refresh();
    }
}

// ---- actions

bool TablesApiScreen::begin()
{
    // Claims the screen for one server action; false means another is still running and the caller
    // must send nothing. Whoever gets true has to finish with end(), lostAnswer() or closing the
    // screen, or the buttons stay disabled.
    if (_busy)
        return false;
    _busy = true;
    refreshActions();
    return true;
}

void TablesApiScreen::end()
{
    _busy = false;
    refreshActions();
}

void TablesApiScreen::lostAnswer(Post post)
{
    // Nothing is offered until the server's own state is known: `_busy`
    // stays set until the read.
    _busy = true;
    // The statuses are taken now, while `_d` still holds what was known before the action. The
    // read started below replaces them, and afterRead() needs the old ones to compare.
    _unsure = Unsure {post, orderStatuses()};
    refreshActions();
    reread();
}

void TablesApiScreen::reread()
{
    if (_d.tableMode)
        fireAndForget(loadTableOrders(_arg.tableId), u"TablesApiScreen _loadTableOrders"_s);
    else
        fireAndForget(loadOrderItems(_arg.orderId), u"TablesApiScreen _loadOrderItems"_s);
}

void TablesApiScreen::beforeRead()
{
    if (!_unsure)
        return;
    // Edits and flags of the former read go: the screen shows what the
    // server holds now.
    OnlineDetail fresh;
    // Only the mode and the staff's receipt choice are carried over: reread() and refresh() depend
    // on the first, and the server's answer does not bring back the second.
    fresh.tableMode = _d.tableMode;
    fresh.noReceipt = _d.noReceipt;
    _d = std::move(fresh);
}

void TablesApiScreen::afterRead()
{
    if (_unsure) {
        // Copied out before the reset, which destroys the stored value. Clearing `_unsure` here
        // also makes a later ordinary read take the short way to the refresh() at the end.
        const Unsure unsure = *_unsure;
        _unsure.reset();
        _busy = false;
        // A confirm or cancel the read shows carried out is not offered
        // again: the screen finishes it as the server's answer would have.
        // Otherwise the order's state offers what it allows, and the staff
        // are told that the server may have taken the action.
        if (unsure.post != Post::save && orderStatuses() != unsure.statuses) {
            // The statuses have moved since the action was sent, so the action buttons are
            // withdrawn before anything is shown. They stay away even if carriedOut() then finds
            // that the change was not what was asked for.
            _d.actionsEnabled = false;
            refresh();
            if (unsure.post == Post::confirm && carriedOut(Post::confirm, unsure.statuses)) {
                // Claimed again so that "Print" stays disabled while finishConfirmed() loads
                // printers and queues the tickets.
                _busy = true;
                refreshActions();
                finishConfirmed();
                return;
            }
            if (unsure.post == Post::cancel && carriedOut(Post::cancel, unsure.statuses)) {
                closeScreen();
                return;
            }
        } else {
            refresh();
        }
        // Reached after a save, with unchanged statuses, or with a change that does not prove the
        // action. In these cases the outcome remains open, and the staff have to judge by what the
        // screen now shows.
        NetworkFailure::tellMayHaveHappened(this, &NetworkFailure::orderReadAgainText);
        return;
    }
    refresh();
}

bool TablesApiScreen::carriedOut(Post post, const QMap<QString, qint64> &before) const
{
    const QMap<QString, qint64> now = orderStatuses();
    // Equal maps mean nothing visible happened, and that includes two empty ones. With orders A
    // and B new before a confirm, a read with A processed and B still new gives false; with both
    // processed it gives true.
    if (now == before)
        return false;
    const qint64 removed = enumCode(OrderStatus::removed);
    for (const qint64 status : now) {
        // A confirm leaves no order of the table new or removed; a cancel
        // leaves every one removed (or gone from the table).
        if (post == Post::confirm && (status == enumCode(OrderStatus::isNew) || status == removed))
            return false;
        if (post == Post::cancel && status != removed)
            return false;
    }
    // An empty map gets here when the orders have gone from the table. That counts as done for a
    // cancel, but proves nothing for a confirm.
    return post == Post::cancel || !now.isEmpty();
}

void TablesApiScreen::finishConfirmed()
{
    // The tickets of the order as the server holds it now: any merge the
    // confirm made is already in what was read.
    QPointer<TablesApiScreen> self(this);
    fireAndForget(
        [](QPointer<TablesApiScreen> screen) -> QCoro::Task<> {
            if (screen->_printers.isEmpty()) {
                auto loading = screen->loadPrinter();
                co_await std::move(loading);
                if (!screen)
                    co_return;
            }
            // Still no receipt printer after the second attempt: nothing is printed, and the
            // confirmed order's screen just closes.
            if (screen->_printers.isEmpty()) {
                screen->closeScreen();
                co_return;
            }
            const bool waits = screen->print({}, [screen] {
                if (screen)
                    screen->closeScreen();
            });
            // When no callback was queued nobody else would close the screen, so it is closed
            // here.
            if (!waits)
                screen->closeScreen();
        }(self),
        u"TablesApiScreen confirmed after a lost answer"_s);
}

QMap<QString, qint64> TablesApiScreen::orderStatuses() const
{
    // Gathers the status of each order held in `_d` under its id, for a single order as well as a
    // table's. Keyed by id, two snapshots compare equal whatever order the server listed them in.
    QMap<QString, qint64> statuses;
    if (_d.order)
        statuses.insert(_d.order->item.id, _d.order->item.status);
    if (_d.tableOrders) {
        for (const OrderOut &h : _d.tableOrders->items)
            statuses.insert(h.id, h.status);
    }
    return statuses;
}

void TablesApiScreen::closeScreen()
{
    // Several paths may ask to close, a late print callback among them. The screen pops once, and
    // only while it is the current page, since pop() would otherwise take away another one.
    if (_closing)
        return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator || navigator->currentPage() != this)
        return;
    // Set only when the pop is certain. A call turned down because another page lies on top thus
    // leaves a later call free to close.
    _closing = true;
    navigator->pop();
}

void TablesApiScreen::edit()
{
    // Leaving edit mode by this button drops the changes; save() leaves the mode on its own path
    // and keeps them. The rows are rebuilt because the dismiss wrappers exist only in edit mode.
    if (_d.editMode)
        _d.cart.restore();
    _d.editMode = !_d.editMode;
    rebuildRows();
    refreshActions();
}

void TablesApiScreen::plus(const OrderItem &row)
{
    _d.cart.plus(row.id, isOption(row));
    refreshRows();
}

void TablesApiScreen::minus(const OrderItem &row)
{
    _d.cart.minus(row.id, isOption(row));
    refreshRows();
}

void TablesApiScreen::dismiss(const OrderItem &row)
{
    _d.cart.remove(row.id, isOption(row));
    // A row goes away, possibly with options below it, so updating in place as plus() and minus()
    // do would not be enough.
    rebuildRows();
    SnackBar::open(this, row.title + u" dismissed"_s);
}

void TablesApiScreen::setNoReceipt(bool noReceipt)
{
    // Kept in `_d`, so the choice is handed to onlinePrintTasks() with the rest of the order and
    // survives beforeRead().
    _d.noReceipt = noReceipt;
}

QCoro::Task<> TablesApiScreen::save()
{
    if (!begin())
        co_return;
    QPointer<TablesApiScreen> self(this);
    // One snapshot serves both the request and saved() below. A quantity changed during the wait
    // is therefore not taken for one the server has stored.
    const QMap<qint64, qint64> data = _d.cart.saveData();
    try {
        auto sending = OrderApi::updateOrder(restaurantId(), _arg.orderId, _arg.tableId, data);
        const QString status = co_await std::move(sending);
        if (!self)
            co_return;
        // Only the server's "ok" says the quantities were taken; any other
        // answer is shown as a failure the waiter can retry.
        if (status != u"ok")
            throw NetworkFailure::unexpected();
        // Only quantities the server accepted become the stored ones.
        _d.cart.saved(data);
        // Has to come before end(), whose refreshActions() picks the buttons by it; rebuildRows()
        // then makes the rows read-only.
        _d.editMode = false;
        end();
        rebuildRows();
    } catch (const std::exception &e) {
        // Any failure, an unreadable answer included, gives the buttons back.
        if (!self)
            co_return;
        loge(u"TablesApiScreen save"_s, e);
        // A request that may have reached the server is not simply offered again. The order is
        // read afresh with the buttons still disabled, and afterRead() decides what to offer.
        if (NetworkFailure::mayHaveArrived(e)) {
            lostAnswer(Post::save);
            co_return;
        }
        // Releases `_busy` before the retry is offered, since the retried save() has to pass
        // begin() again.
        end();
        failed(NetworkFailure::of(e), [self] {
            if (self)
                fireAndForget(self->save(), u"TablesApiScreen retry"_s);
        });
    }
}

QCoro::Task<> TablesApiScreen::confirm()
{
    return confirmRequest();
}

// Posts the confirmation, then prints and closes. On success end() is not called: `_busy` stays
// set until the screen closes, so the order cannot be confirmed twice while its tickets wait.
QCoro::Task<> TablesApiScreen::confirmRequest()
{
    if (!begin())
        co_return;
    QPointer<TablesApiScreen> self(this);
    try {
        auto sending = OrderApi::updateOrderStatus(
            restaurantId(), _arg.orderId, _arg.tableId, {}, OrderStatus::processed);
        const OrderItemUpdateResponse answer = co_await std::move(sending);
        if (!self)
            co_return;
        // Tickets are printed only for an order the server confirmed.
        if (answer.status != u"ok" || !answer.errors.isEmpty())
            throw NetworkFailure::unexpected();
        // The load started with the screen may have failed or still be under way, so the printers
        // are fetched once more before the order is taken to need no tickets.
        if (_printers.isEmpty()) {
            auto loading = loadPrinter();
            co_await std::move(loading);
            if (!self)
                co_return;
        }
        if (_printers.isEmpty()) {
            closeScreen();
            co_return;
        }
        // `_d` was read before the confirm and knows nothing of a merge the confirm made, so the
        // merge data of the answer goes along to the tickets.
        const bool waits = print({answer.mergeID, answer.mergeCode, answer.mergeList}, [self] {
            if (self)
                self->closeScreen();
        });
        // Without a kitchen ticket no callback comes: close now rather than
        // leave "Confirm" live for a second confirmation.
        if (!waits)
            closeScreen();
    } catch (const std::exception &e) {
        // Any failure, an unreadable answer included, gives the buttons back.
        if (!self)
            co_return;
        loge(u"TablesApiScreen confirmRequest"_s, e);
        if (NetworkFailure::mayHaveArrived(e)) {
            lostAnswer(Post::confirm);
            co_return;
        }
        end();
        failed(NetworkFailure::of(e), [self] {
            if (self)
                fireAndForget(self->confirmRequest(), u"TablesApiScreen retry"_s);
        });
    }
}

void TablesApiScreen::cancel()
{
    // Only looks at the flag and does not claim it: the staff may still decline. cancelOrder()
    // calls begin() once they have agreed.
    if (_busy)
        return;
    // Confirmed, the order asked about is cancelled on the server by its ids
    // whether or not this screen was rebuilt or left meanwhile.
    QPointer<TablesApiScreen> self(this);
    // The navigator stands in as the place for messages when this screen is gone by the time the
    // answer arrives.
    const QPointer<QWidget> host = Navigator::of(this);
    const CancelAsked asked {restaurantId(), _arg.orderId, _arg.tableId};
    confirmDialog(this, tr("Do you want to cancel this order and refund payment?"), [self, host, asked] {
        fireAndForget(cancelOrder(self, host, asked), u"TablesApiScreen _cancelRequest"_s);
    });
}

QCoro::Task<> TablesApiScreen::cancelRequest()
{
    // Cancels without asking first. The ids are copied at the call, just as cancel() copies them
    // before its dialog.
    return cancelOrder(this, Navigator::of(this), {restaurantId(), _arg.orderId, _arg.tableId});
}

QCoro::Task<> TablesApiScreen::cancelOrder(
    QPointer<TablesApiScreen> screen, QPointer<QWidget> host, CancelAsked asked)
{
    // A screen that is busy stops the cancel, but one that no longer exists does not: the request
    // needs nothing beyond `asked`. From here on `screen` is tested before each use.
    if (screen && !screen->begin())
        co_return;
    try {
        auto sending = OrderApi::updateOrderStatus(
            asked.restaurantId, asked.orderId, asked.tableId, {}, OrderStatus::removed);
        const OrderItemUpdateResponse answer = co_await std::move(sending);
        if (answer.status != u"ok" || !answer.errors.isEmpty())
            throw NetworkFailure::unexpected();
        if (screen)
            screen->closeScreen();
    } catch (const std::exception &e) {
        // Any failure, an unreadable answer included, gives the buttons back;
        // the retry asks the same order again, with or without the screen.
        loge(u"TablesApiScreen cancelRequest"_s, e);
        // Null when both the screen and the navigator are gone; then there is nowhere to show the
        // failure or offer a retry.
        QWidget *where = screen ? static_cast<QWidget *>(screen) : host.data();
        if (NetworkFailure::mayHaveArrived(e)) {
            // The server may have removed the order: the screen reads it
            // again; without it, the list the staff return to shows it.
            if (screen)
                screen->lostAnswer(Post::cancel);
            else
                NetworkFailure::tellMayHaveHappened(where, &NetworkFailure::listReadAgainText);
            co_return;
        }
        // Frees the buttons before the retry is offered, because the retry runs cancelOrder()
        // again and has to get through begin().
        if (screen)
            screen->end();
        if (!where)
            co_return;
        showOnlineFailure(where, NetworkFailure::of(e), [screen, host, asked] {
            fireAndForget(cancelOrder(screen, host, asked), u"TablesApiScreen retry"_s);
        });
    }
}

QCoro::Task<> TablesApiScreen::externalDone(OrderAction action)
{
    // Ends an external action that the server has taken. An accepting one first gets its tickets,
    // with printers loaded if need be, and closes on the callback or at once if none was queued;
    // other actions close straight away.
    QPointer<TablesApiScreen> self(this);
    if (accepts(action)) {
        if (_printers.isEmpty()) {
            auto loading = loadPrinter();
            co_await std::move(loading);
            if (!self)
                co_return;
        }
        if (!_printers.isEmpty()) {
            const bool waits = print({}, [self] {
                if (self)
                    self->closeScreen();
            });
            if (!waits)
                closeScreen();
            co_return;
        }
    }
    closeScreen();
}

OnlinePrintContext TablesApiScreen::printContext(
    RestaurantProvider &restaurants, const TablesApiScreenArg &arg)
{
    // Gathers what onlinePrintTasks() needs apart from the order itself. It works from its
    // arguments alone, so printAccepted() can use it without a screen. The lambdas keep this bare
    // pointer, so the context must not outlive the provider.
    RestaurantProvider *r = &restaurants;
    OnlinePrintContext context;
    context.orderId = arg.orderId;
    context.tableId = arg.tableId;
    context.restaurant = r->restaurant();
    context.posConfig = RestaurantProvider::cachedPosConfig();
    context.tables = r->tablesApi();
    context.printers = r->printers();
    context.printerStations = [r](const QList<qint64> &stations) { return r->getPrinterStations(stations); };
    // Goes from a menu entry to its parent and from there to the station. An entry whose parent
    // maps to station 3 gives 3; an empty or unknown id, or a parent without a station, gives 0.
    context.stationOf = [r](const QString &menuId) -> qint64 {
        const auto &menu = RestaurantProvider::menuMap();
        const auto found = menu.constFind(menuId);
        if (menuId.isEmpty() || found == menu.cend())
            return 0;
        return r->categoryStations().value(found->parentId, 0);
    };
    return context;
}

QCoro::Task<> TablesApiScreen::printAccepted(
    QPointer<ProviderTree> providers, QPointer<QWidget> host, TablesApiScreenArg arg)
{
    // Prints an accepted order after its detail has gone. With no `_d` to draw on, it reads the
    // order again, fills a detail of its own and queues the tickets. `providers` is tested before
    // it is used again after a wait.
    if (!providers)
        co_return;
    const std::optional<PosRestaurant> restaurant = providers->restaurant().restaurant();
    // The integration and the restaurant id are fixed before the waits, as in loadOrderItems(), so
    // a change of restaurant meanwhile does not alter how the answer is read or checked.
    const std::optional<RestaurantIntegration> kind
        = restaurant ? std::optional(restaurant->integration) : std::nullopt;
    const QString asked = restaurant ? restaurant->id : QString();
    try {
        auto configLoad = providers->restaurant().getPrinterConfig();
        const QList<PrinterSettings> all = co_await std::move(configLoad);
        // As on the detail: printed only where a receipt printer is set up.
        if (std::none_of(
                all.cbegin(), all.cend(), [](const PrinterSettings &p) { return p.printer && !p.isKitchen; }))
            co_return;
        auto loading = OrderApi::getOrder(arg.orderId);
        const OrderFull answer = co_await std::move(loading);
        OrderApi::refuseForeign(answer, asked);
        if (!providers)
            co_return;
        auto tables = loadTablesApiOnce(providers->restaurant());
        co_await std::move(tables);
        if (!providers)
            co_return;
        OnlineDetail detail;
        detail.loadOrder(answer, kind);
        // No merge is passed, and no callback either, as there is no screen left to close.
        const OnlinePrintTasks made
            = onlinePrintTasks(detail, printContext(providers->restaurant(), arg), {}, {});
        logd(u"TablesApiScreen _printAccepted: "_s + QString::number(made.tasks.size()) + u" tasks"_s);
        // Reached only after the loads have succeeded, so retrying a failed load does not queue
        // the same tickets twice.
        for (const auto &task : made.tasks)
            providers->sync().addOrderToPrint(task);
    } catch (const std::exception &e) {
        loge(u"TablesApiScreen printAccepted"_s, e);
        // Without the host the failure is only logged, since no widget is left to carry the
        // message and its retry.
        if (!host)
            co_return;
        showOnlineFailure(host, NetworkFailure::of(e), [providers, host, arg] {
            fireAndForget(printAccepted(providers, host, arg), u"TablesApiScreen retry"_s);
        });
    }
}

bool TablesApiScreen::print(const OnlineMerge &merge, PrintTaskCallback callback)
{
    // Turns the order into print tasks and hands them to the sync provider's queue. The result
    // says whether `callback` went along with a task; on false it will not be called, and a caller
    // that wants to close afterwards must do so itself.
    const OnlinePrintTasks made
        = onlinePrintTasks(_d, printContext(_providers.restaurant(), _arg), merge, std::move(callback));
    logd(u"TablesApiScreen _print: "_s + QString::number(made.tasks.size()) + u" tasks"_s);
    for (const auto &task : made.tasks)
        _providers.sync().addOrderToPrint(task);
    rebuildRows();
    return made.callbackQueued;
}

QWidget *TablesApiScreen::paymentBlock() const
{
    // Looked up through the holder at each call, because refresh() replaces the block and a stored
    // pointer would dangle. Null while no block is shown; the two methods below work the same way.
    return _payment ? _payment->findChild<PaymentBlock *>() : nullptr;
}

QWidget *TablesApiScreen::pendingPaymentBlock() const
{
    return _pending ? _pending->findChild<PendingPaymentBlock *>() : nullptr;
}

QWidget *TablesApiScreen::deliveryInfo() const
{
    return _delivery ? _delivery->findChild<DeliveryInfo *>() : nullptr;
}

QString TablesApiScreen::commentText() const
{
    // isVisibleTo() asks whether the comment would show if the screen itself did, so the answer is
    // right even while the screen is not on display.
    return _comment->isVisibleTo(this) ? _commentText->text() : QString();
}

} // namespace quelby
