/*
 * Shows the selected order as a receipt, or a loader, a no-data page or a blank one in its place.
 * A new selection, a switch between wide and narrow or a change in key restaurant data goes
 * through build, which starts load; other changes go to refresh, which redraws from what the
 * history provider already holds. _builtFor names the order the panel stands for, and _builds lets
 * a late load notice that it has been overtaken. Cancelling runs as a separate coroutine that can
 * finish without the panel.
 */
#include "screens/history/history_receipt.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "models/helpers/round_double.h"
#include "orders/engine_refusals.h"
#include "providers/history_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/history/history_receipt_payment_row.h"
#include "screens/history/history_receipt_print.h"
#include "screens/history/history_receipt_rows.h"
#include "widget/assets.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/no_data.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr qint64 kPickup = 1;
constexpr qint64 kDelivery = 2;

// Deletes the widgets at once and not through deleteLater, so a search of the box's children right
// after finds no old rows. The box needs a layout already, and a widget that should survive has to
// be taken out first, as refreshPayments does with its rows.
void clearBox(QWidget *box)
{
    QLayout *layout = box->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        delete item;
    }
}

// Gives the box its layout, which clearBox and the refresh methods later use without a null check,
// so it has to run once for each section before the first build.
QVBoxLayout *columnOf(QWidget *box)
{
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// A block of summary rows under a grey rule.
QWidget *summaryBlock(QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = columnOf(block);
    column->setContentsMargins(0, 10, 0, 6);
    auto *rule = new QFrame(block);
    rule->setFixedHeight(2);
    rule->setStyleSheet(u"background: %1;"_s.arg(Theme::grey.name()));
    column->addWidget(rule);
    column->addSpacing(6);
    return block;
}

SmallButton *iconButton(const QString &icon, std::function<void()> action, QWidget *parent)
{
    auto *picture = Theme::plainLabel();
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(Assets::pixmap(icon, QSize(24, 24), 2.0, Theme::main));
    return new SmallButton({.text = {},
                               .action = std::move(action),
                               .style = BtnStyle::white,
                               .child = picture,
                               .width = 48,
                               .height = 48,
                               .noSideSpace = true},
        parent);
}

} // namespace

HistoryReceipt::HistoryReceipt(ProviderTree &providers, HistoryProvider &history, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _history(history)
    , _wide(new WideWatcher(this))
    , _stack(new QStackedWidget(this))
    , _blank(new QWidget(this))
    , _loaderPage(new QWidget(this))
    , _noDataPage(new QWidget(this))
    , _receiptPage(new QWidget(this))
{
    columnOf(this)->addWidget(_stack);
    _stack->addWidget(_blank);

    columnOf(_loaderPage)->addWidget(new Loader(_loaderPage), 1, Qt::AlignCenter);
    _stack->addWidget(_loaderPage);

    _noDataBack = new SmallButton({.text = {}, .action = [this] { goBack(); }, .style = BtnStyle::white}, this);
    _noData = new NoData({.title = {}, .text = u" "_s, .control = _noDataBack, .icon = u"receipt"_s,
                             .iconSize = 40, .iconColor = Theme::grey},
        _noDataPage);
    columnOf(_noDataPage)->addWidget(_noData);
    _stack->addWidget(_noDataPage);

    // The header stays; the rest scrolls beneath it.
    auto *page = columnOf(_receiptPage);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 10, 16, 10);
    header->setSpacing(12);
    _back = iconButton(u"arrow"_s, [this] { goBack(); }, _receiptPage);
    _title = Theme::plainLabel(_receiptPage);
    _title->setFont(Theme::font(24, QFont::DemiBold));
    Theme::setLabelColor(_title, Theme::text);
    _title->setWordWrap(true);
    _printHolder = new QWidget(_receiptPage);
    // load adds the print control to this layout, so it has to exist before the first receipt
    // arrives.
    columnOf(_printHolder);
    _cancel = new SmallButton({.text = u"X"_s,
                                  .action = [this] { askCancel(); },
                                  .style = BtnStyle::red,
                                  .width = 56,
                                  .height = 48,
                                  .noSideSpace = true},
        _receiptPage);
    header->addWidget(_back);
    header->addWidget(_title, 1);
    header->addWidget(_printHolder);
    header->addWidget(_cancel);
    page->addLayout(header);

    _scroll = new QScrollArea(_receiptPage);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: white; }"_s);
    auto *content = new QWidget;
    auto *column = columnOf(content);
    column->setContentsMargins(16, 0, 16, 16);
    _details = new QWidget(content);
    _lines = new QWidget(content);
    _totals = new QWidget(content);
    _payments = new QWidget(content);
    for (QWidget *section : {_details, _lines, _totals, _payments}) {
        columnOf(section);
        column->addWidget(section);
    }
    column->addStretch(1);
    _scroll->setWidget(content);
    page->addWidget(_scroll, 1);
    _stack->addWidget(_receiptPage);

    // A changed selection needs a new load. With the same selection the data of the shown order
    // may have moved, and a redraw is enough.
    connect(&history, &HistoryProvider::changed, this, [this] {
        if (_history.selected() != _builtFor)
            build();
        else
            refresh();
    });
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, [this] {
        const auto &place = _providers.restaurant().restaurant();
        // The flag and the currency are joined into one key, as in build. If either changes, the
        // receipt is loaded again, while other restaurant changes, such as a renamed table, just
        // redraw it.
        const QString key = place ? QString::number(place->enableTbai) + place->currency : QString();
        if (key != _builtKey)
            build();
        else
            refresh();
    });
    connect(_wide, &WideWatcher::wideChanged, this, &HistoryReceipt::build);
    followLanguage(this, [this] {
        _noData->setText(tr("No data found"));
        _noDataBack->setText(tr("Back"));
        refresh();
    });
    build();
}

// Keeps at least one decimal on whole numbers: 21 becomes "21.0", while 5.5 stays "5.5". A value
// large enough for exponent form, such as 1e+15, is left as it is.
QString HistoryReceipt::percentText(double percent)
{
    QString text = QString::number(percent, 'g', 12);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

QString HistoryReceipt::money(double value) const
{
    const auto &place = _providers.restaurant().restaurant();
    return QString::number(value, 'f', 2) + u' ' + (place ? place->currency : QString());
}

// Read from the page on show, so it cannot differ from what the user sees.
HistoryReceipt::Shown HistoryReceipt::shown() const
{
    QWidget *page = _stack->currentWidget();
    if (page == _loaderPage)
        return Shown::loading;
    if (page == _noDataPage)
        return Shown::noData;
    if (page == _receiptPage)
        return Shown::receipt;
    return Shown::nothing;
}

void HistoryReceipt::build()
{
    const auto &place = _providers.restaurant().restaurant();
    _builtKey = place ? QString::number(place->enableTbai) + place->currency : QString();
    _builtFor = _history.selected();
    // Taking a new number also when nothing is selected makes a load still under way stale, so it
    // cannot bring back a receipt the user has left.
    const quint64 build = ++_builds;
    // Rows left in the map would be reused by refreshPayments with the state of the earlier build.
    qDeleteAll(_paymentRows);
    _paymentRows.clear();
    if (_builtFor.isEmpty()) {
        _loading = false;
        _loaded = false;
        refresh();
        return;
    }
    _loading = true;
    _loaded = false;
    refresh();
    fireAndForget(load(_builtFor, build), u"HistoryReceipt getReceipt"_s);
}

// The id comes by value because the coroutine can outlive the call that started it, and _builtFor
// may change meanwhile.
QCoro::Task<> HistoryReceipt::load(QString orderId, quint64 build)
{
    QPointer<HistoryReceipt> self(this);
    bool found = false;
    try {
        auto loading = _history.getReceipt(orderId);
        // No value and an exception both leave found false, which leads to the no-data page.
        found = (co_await std::move(loading)).has_value();
    } catch (const std::exception &e) {
        loge(u"HistoryReceipt getReceipt error"_s, e);
    }
    // The panel may be gone after the wait, so self is tested before a member is read. If build 3
    // was waiting when build 4 began, 3 no longer equals _builds and its result is dropped,
    // leaving the flags to load 4.
    if (!self || build != _builds)
        co_return;
    _loading = false;
    _loaded = found;
    // The print control starts afresh with each receipt loaded here.
    if (_print)
        delete _print;
    if (found) {
        _print = new HistoryReceiptPrint(_providers, _history, _printHolder);
        _printHolder->layout()->addWidget(_print);
    }
    refresh();
}

// Picks the page in a fixed order: no selection, loading, nothing found, then the receipt. The
// section methods dereference _history.order() without a test, so they have to stay behind the
// check of the order and its id.
void HistoryReceipt::refresh()
{
    const bool wide = _wide->wide();
    if (_builtFor.isEmpty()) {
        _stack->setCurrentWidget(_blank);
        return;
    }
    if (_loading) {
        _stack->setCurrentWidget(_loaderPage);
        return;
    }
    const auto &order = _history.order();
    if (!_loaded) {
        _noDataBack->setVisible(!wide);
        _stack->setCurrentWidget(_noDataPage);
        return;
    }
    // A reload of the store's receipt is under way: the last one stays.
    if (!order || order->id != _builtFor)
        return;
    _stack->setCurrentWidget(_receiptPage);
    _back->setVisible(!wide);
    refreshDetails();
    refreshLines();
    refreshTotals();
    refreshPayments();
    // Comes last because it asks the payment rows, which refreshPayments has just renewed, whether
    // they offer a refund.
    refreshHeader();
}

// Also called outside refresh, by a payment row's signal and around a cancellation, so it copes
// with a missing order: the title then ends at "#" and the cancel button is hidden.
void HistoryReceipt::refreshHeader()
{
    const auto &order = _history.order();
    _title->setText(tr("Receipt") + u" #"_s + (order ? order->code : QString()));
    _cancel->setVisible(order && order->status == OrderStatus::paid);
    // Cancelling first would record a card refund the terminal never made
    // and take away that payment's own refund.
    bool refundOffered = false;
    for (const HistoryReceiptPaymentRow *row : std::as_const(_paymentRows))
        refundOffered = refundOffered || row->offersRefund();
    _cancel->setDisabledFlag(_busy || refundOffered);
}

// Collects label and value pairs first and makes the widgets at the end in the same order. Some
// rows stay with an empty value when the data is missing, such as the waiter and the table;
// others, such as the courier, are left out.
void HistoryReceipt::refreshDetails()
{
    clearBox(_details);
    const PosOrder &order = *_history.order();
    RestaurantProvider &restaurant = _providers.restaurant();
    QList<std::pair<QString, QString>> rows;
    QString typeName;
    for (const PosOrderType &type : restaurant.orderTypes()) {
        if (type.orderType == order.orderType) {
            typeName = type.name;
            break;
        }
    }
    rows.append({tr("Order type"), typeName});
    const bool delivery = order.orderType == kDelivery;
    if (delivery && order.courierType != CourierType::none) {
        QString courier;
        switch (enumCode(order.courierType)) {
        case 1:
            courier = tr("On foot or by bike");
            break;
        case 2:
            courier = tr("By motorbike");
            break;
        case 3:
            courier = tr("By car");
            break;
        case 4:
            courier = tr("External");
            break;
        default:
            courier = tr("Not selected");
        }
        rows.append({tr("Courier type"), courier});
    }
    const QList<PosUser> &users = restaurant.waiters();
    const auto userName = [&users](const QString &id) -> std::optional<QString> {
        for (const PosUser &user : users) {
            if (!id.isEmpty() && user.id == id)
                return user.name;
        }
        return std::nullopt;
    };
    if (delivery) {
        if (const auto courier = userName(order.courierId))
            rows.append({tr("Courier"), *courier});
    }
    if (!order.externalSystem.isEmpty() && order.courierType != CourierType::external)
        rows.append({tr("External system"), order.externalSystem});
    rows.append({tr("Waiter"), userName(order.userId).value_or(QString())});
    const auto &client = _history.client();
    rows.append({tr("Customer"), (client ? client->firstName : QString()) + u' ' + (client ? client->lastName : QString())});
    if (delivery) {
        const auto &address = _history.address();
        rows.append({tr("Delivery address"), address ? address->addressString() : QString()});
    }
    rows.append({tr("Opened at"), order.created});
    const QList<PosInvoice> &invoices = _history.invoices();
    if (!invoices.isEmpty())
        rows.append({tr("Printed at"), invoices.first().created});
    if (delivery)
        rows.append({tr("Delivered"), order.deliveryDate});
    if (order.orderType == kPickup)
        rows.append({tr("Pick-up time"), order.deliveryDate});
    // Searched from the end, so the last paid invoice in the list gives the time. With paid, paid
    // and unpaid invoices it is the second one's date.
    for (auto it = invoices.crbegin(); it != invoices.crend(); ++it) {
        if (it->status == InvoiceStatus::paid) {
            rows.append({tr("Receipt is closed"), it->paidDate});
            break;
        }
    }
    QString table;
    const auto foundTable = restaurant.tableMap().constFind(order.tableId);
    if (foundTable != restaurant.tableMap().constEnd()) {
        const auto area = restaurant.areaMap().constFind(foundTable->areaId);
        table = area != restaurant.areaMap().constEnd() ? area->name + u" - "_s + foundTable->name : foundTable->name;
    }
    rows.append({tr("Table"), table});
    rows.append({tr("Number of guests"), QString::number(order.guestCount)});
    if (restaurant.restaurant() && restaurant.restaurant()->enableTbai)
        rows.append({tr("TBAI:"), order.tbaiId});
    for (const auto &[label, value] : rows)
        _details->layout()->addWidget(new HistoryReceiptRow(label, value, _details));
}

// Remakes the whole list from the provider's items. The row for a product is built from its first
// line plus what getItemMembers and getItemOptionsAll return for it; the options callback lets
// shown ask for the options of single lines.
void HistoryReceipt::refreshLines()
{
    clearBox(_lines);
    _lines->layout()->addWidget(new HistoryReceiptCartHeader(_lines));
    const auto options = [this](const PosOrderItem &line) { return _history.getItemOptions(line); };
    for (const PosOrderItem &line : _history.items()) {
        // A product's later lines show on its first.
        if (line.isFragment)
            continue;
        const auto shown = HistoryReceiptCartItem::shown(
            line, _history.getItemMembers(line), _history.getItemOptionsAll(line), options);
        _lines->layout()->addWidget(new HistoryReceiptCartItem(shown, _lines));
    }
}

// The amounts come from the history provider; the Subtotal is worked out here. Delivery has its
// row on a delivery order even at 0.00, while discounts, service charge and tips need an amount
// above zero.
void HistoryReceipt::refreshTotals()
{
    clearBox(_totals);
    QWidget *block = summaryBlock(_totals);
    _totals->layout()->addWidget(block);
    const auto add = [block](const QString &label, const QString &value, bool bold = false, bool small = false) {
        block->layout()->addWidget(new HistoryReceiptSummaryRow(label, value, bold, small, block));
    };
    const PosOrder &order = *_history.order();
    const double discounts = _history.discounts() + _history.discountsPromo();
    add(tr("Sum:"), money(_history.subtotal()));
    if (discounts > 0)
        add(tr("Discount"), money(discounts));
    // Discounts come off first, then the taxes of type valueAdded. With a sum of 100, discounts of
    // 10 and such a tax of 9, net goes from 90 to 81. Other taxes are listed below but not taken
    // off. Rounding after each step keeps small errors of doubles from adding up.
    double net = roundDouble(_history.subtotal() - discounts);
    for (const PosTaxData &tax : _history.taxData()) {
        if (tax.taxType == TaxType::valueAdded)
            net = roundDouble(net - tax.amount);
    }
    add(tr("Subtotal"), money(net));
    for (const PosTaxData &tax : _history.taxData())
        add(tax.name + u", "_s + percentText(tax.percent) + u'%', money(tax.amount));
    if (order.orderType == kDelivery)
        add(tr("Delivery"), money(order.deliveryPrice));
    if (_history.serviceCharge() > 0)
        add(tr("Service charge") + u", "_s + percentText(RestaurantProvider::serviceCharge()) + u'%',
            money(_history.serviceCharge()));
    add(tr("Total"), money(_history.total()), true);
    if (_history.tips() > 0)
        add(tr("Tips"), money(_history.tips()));
}

// Matches rows to invoices by id. With rows for A and B and invoices B and C, B's row is reused, C
// gets a new one and A's is deleted at the end.
void HistoryReceipt::refreshPayments()
{
    // The payment rows stay across reloads of the same receipt; the rest of
    // the block is made again.
    for (HistoryReceiptPaymentRow *row : std::as_const(_paymentRows))
        row->setParent(nullptr);
    // Deletes the old block with its children, which is why the payment rows were made parentless
    // just before.
    clearBox(_payments);
    QWidget *block = summaryBlock(_payments);
    _payments->layout()->addWidget(block);
    const auto add = [block](const QString &label, bool small) {
        block->layout()->addWidget(new HistoryReceiptSummaryRow(label, {}, true, small, block));
    };
    const PosOrder &order = *_history.order();
    add(tr("Payment"), false);
    if (order.status == OrderStatus::removed) {
        QString reason;
        switch (order.closeReason) {
        case OrderCloseReason::guestLeft:
            reason = tr("Guest left");
            break;
        case OrderCloseReason::onTheHouse:
            reason = tr("On the house");
            break;
        case OrderCloseReason::waiterMistake:
            reason = tr("Waiter's mistake");
            break;
        case OrderCloseReason::shiftClosed:
            reason = tr("Cash shift closed");
            break;
        case OrderCloseReason::waste:
            reason = tr("Waste");
            break;
        default:
            reason = tr("No reason");
        }
        add(tr("Closed without payment") + u" ("_s + reason + u')', true);
    }
    if (order.status == OrderStatus::canceled)
        add(tr("Canceled"), true);
    RestaurantProvider &restaurant = _providers.restaurant();
    const auto &place = restaurant.restaurant();
    const QString currency = place ? place->currency : QString();
    QHash<QString, HistoryReceiptPaymentRow *> kept;
    for (const PosInvoice &invoice : _history.invoices()) {
        const auto type = restaurant.paymentTypes().constFind(invoice.paymentMethod);
        const QString name = type != restaurant.paymentTypes().constEnd() ? type->name : QString();
        // take removes the row from the old map, so what is left there after the loop has no
        // invoice any more.
        HistoryReceiptPaymentRow *row = _paymentRows.take(invoice.id);
        if (row) {
            row->setParent(block);
            row->setInvoice(invoice, name, currency);
        } else {
            row = new HistoryReceiptPaymentRow(_providers, _history, invoice, name, currency, block);
            // Connected once, when the row is made; a reused row keeps its connection, and
            // connecting again would run refreshHeader twice for one signal.
            connect(row, &HistoryReceiptPaymentRow::refundOffered, this, &HistoryReceipt::refreshHeader);
        }
        block->layout()->addWidget(row);
        // setParent hides a widget, so a reused row has to be shown again.
        row->show();
        kept.insert(invoice.id, row);
    }
    // Leftover rows have no parent by now, so they are deleted by hand.
    qDeleteAll(_paymentRows);
    _paymentRows = std::move(kept);
}

QString HistoryReceipt::titleText() const
{
    return _title->text();
}

QList<HistoryReceiptRow *> HistoryReceipt::detailRows() const
{
    return _details->findChildren<HistoryReceiptRow *>();
}

QList<HistoryReceiptCartItem *> HistoryReceipt::cartItems() const
{
    return _lines->findChildren<HistoryReceiptCartItem *>();
}

// The search goes through nested widgets, so it finds the rows inside the summary block.
QList<HistoryReceiptSummaryRow *> HistoryReceipt::totalRows() const
{
    return _totals->findChildren<HistoryReceiptSummaryRow *>();
}

QList<HistoryReceiptSummaryRow *> HistoryReceipt::paymentHeadRows() const
{
    return _payments->findChildren<HistoryReceiptSummaryRow *>();
}

// _paymentRows is a hash without an order, so the invoices give the sequence; one that has no row
// yet is skipped.
QList<HistoryReceiptPaymentRow *> HistoryReceipt::paymentRows() const
{
    QList<HistoryReceiptPaymentRow *> rows;
    for (const PosInvoice &invoice : _history.invoices()) {
        if (HistoryReceiptPaymentRow *row = _paymentRows.value(invoice.id))
            rows.append(row);
    }
    return rows;
}

void HistoryReceipt::askCancel()
{
    const auto &order = _history.order();
    // The tests on the button also hold for a call that does not come from a click, such as after
    // the order stopped being paid or while a refund is offered.
    if (_busy || !order || !_cancel->isVisible() || !_cancel->isEnabled())
        return;
    // Confirmed, the order asked about is cancelled by the history provider
    // whether or not this panel was rebuilt meanwhile.
    QPointer<HistoryReceipt> self(this);
    const QPointer<HistoryProvider> history(&_history);
    const QPointer<QWidget> host = Navigator::of(this);
    // A copy, because the provider's order may change or go while the dialog is open.
    const PosOrder asked = *order;
    confirmDialog(
        this, tr("Do you want to cancel this order and refund payment?"), [self, history, host, asked] {
            fireAndForget(cancel(self, history, host, asked), u"HistoryReceipt _cancelReceipt"_s);
        });
}

// Works through guarded pointers and its own copy of the order, so the cancellation can finish and
// report even if the panel is deleted. It tests panel again after the wait, since it may have gone
// by then.
QCoro::Task<> HistoryReceipt::cancel(
    QPointer<HistoryReceipt> panel, QPointer<HistoryProvider> history, QPointer<QWidget> host, PosOrder order)
{
    if (!history || (panel && panel->_busy))
        co_return;
    if (panel) {
        panel->_busy = true;
        panel->refreshHeader();
    }
    QString failure;
    try {
        auto cancelling = history->cancel(order);
        // Nothing was cancelled: the order is no longer a paid one of this
        // restaurant (cancelled or reopened meanwhile, or the session ended).
        if (!co_await std::move(cancelling))
            failure = engineRefusalText(u"order_not_found"_s);
    } catch (const DatabaseException &e) {
        loge(u"HistoryReceipt _cancelReceipt DatabaseException"_s, e);
        failure = tr("An error occured while recieving data");
    } catch (const std::exception &e) {
        loge(u"HistoryReceipt _cancelReceipt error"_s, refusalCode(e));
        failure = refusalTextOr(e);
    }
    // The message opens on the panel, or on the navigator's widget if the panel is gone. With
    // neither left, or after a success, nothing opens.
    if (QWidget *where = panel ? static_cast<QWidget *>(panel) : host.data(); where && !failure.isEmpty())
        SnackBar::open(where, failure);
    if (!panel)
        co_return;
    // Reached after success and after a caught exception alike; left set, the flag would keep the
    // cancel button disabled.
    panel->_busy = false;
    panel->refreshHeader();
}

void HistoryReceipt::goBack()
{
    // The page is not switched here: the changed handler sees that the id differs from _builtFor,
    // and build then shows the blank page.
    _history.setSelected(QString());
}

void HistoryReceipt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

} // namespace quelby
