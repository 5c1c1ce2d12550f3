/*
 * Offers the reprint, the detailed print and the e-mail of the receipt held by the history
 * provider, and turns a choice into print tasks. Without a customer the button issues a plain
 * receipt directly; with one it opens a menu built from entries, and both ways meet in issue. That
 * coroutine registers or marks the order where needed, then passes a copy of the receipt to
 * queueTasks. _busy spans the whole run and blocks a second one, and since the widget may be
 * destroyed during a wait, issue checks its QPointer before it touches members again.
 */
#include "screens/history/history_receipt_print.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "models/helpers/print_task.h"
#include "models/helpers/round_double.h"
#include "orders/engine_refusals.h"
#include "providers/history_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "sync/sync_provider.h"
#include "widget/assets.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/popup_frame.h"
#include "widget/small_button.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr int kEntryHeight = 52;

} // namespace

HistoryReceiptPrint::HistoryReceiptPrint(ProviderTree &providers, HistoryProvider &history, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _history(history)
{
    // The series is read once for the receipt shown.
    const auto &place = providers.restaurant().restaurant();
    // Stays empty when the restaurant is not loaded or does not use e-invoicing. entries and issue
    // take an empty series as the sign that no order is to be marked.
    _series = place && place->eInvoicing ? PosClient::kSeriesFA : QString();
    auto *icon = Theme::plainLabel();
    // Lets presses on the picture fall through to the button beneath it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int size = WideWatcher::isWide(parent) ? 28 : 24;
    icon->setPixmap(Assets::pixmap(u"printer"_s, QSize(size, size), devicePixelRatioF(), Qt::white));
    icon->setAlignment(Qt::AlignCenter);
    _button = new SmallButton({.text = {},
                                  .action =
                                      [this] {
                                          // Decided at the press and not at construction, so the
                                          // button follows a customer who is added to or removed
                                          // from the order. A press while the menu is open closes
                                          // it.
                                          if (hasMenu()) {
                                              if (_menu)
                                                  _menu->close();
                                              else
                                                  openMenu();
                                          } else {
                                              fireAndForget(
                                                  issue(InvoicePrint::print), u"HistoryReceipt print"_s);
                                          }
                                      },
                                  .style = BtnStyle::red,
                                  .child = icon,
                                  .width = 56,
                                  .height = 48,
                                  .noSideSpace = true},
        this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_button);
    // The button depends on the history for the customer and on the restaurant for the printers.
    // These signals restyle the button alone; a menu already open keeps the entries it was built
    // with.
    connect(&history, &HistoryProvider::changed, this, &HistoryReceiptPrint::refresh);
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &HistoryReceiptPrint::refresh);
    connect(&providers.sync(), &SyncProvider::changed, this, &HistoryReceiptPrint::refresh);
    // An open menu follows a language switch in place.
    followLanguage(this, [this] {
        if (!_menu)
            return;
        // Items are matched by their stored choice and not by position, because the list computed
        // now may differ from the one the menu was built with, for instance when the plain receipt
        // is no longer offered.
        const QList<Entry> offered = entries();
        for (QPushButton *item : _menu->findChildren<QPushButton *>()) {
            for (const Entry &entry : offered) {
                if (item->property("choice").toInt() == int(entry.choice))
                    item->setText(entry.text);
            }
        }
    });
    refresh();
}

// Skips kitchen printers and entries whose printer flag is off. An empty result disables printing
// in the button and the menu.
QList<PrinterSettings> HistoryReceiptPrint::receiptPrinters(const QList<PrinterSettings> &printers)
{
    QList<PrinterSettings> out;
    for (const PrinterSettings &printer : printers) {
        if (printer.printer && !printer.isKitchen)
            out.append(printer);
    }
    return out;
}

bool HistoryReceiptPrint::hasMenu() const
{
    return _history.client().has_value();
}

bool HistoryReceiptPrint::canPrint() const
{
    return !receiptPrinters(_providers.restaurant().printers()).isEmpty();
}

// Computes the offer from the present state: empty without an order or a customer, otherwise up to
// three entries. Entries that cannot be used now are mostly kept and disabled, so the menu shows
// what exists.
QList<HistoryReceiptPrint::Entry> HistoryReceiptPrint::entries() const
{
    const auto &order = _history.order();
    const auto &client = _history.client();
    if (!order || !client)
        return {};
    const bool printers = canPrint();
    const bool hasTbai = order->extendedTba && !order->tbaiId.isEmpty();
    const bool online = _providers.sync().isOnline();
    const bool fiscal = client->hasFiscal(_series);
    QList<Entry> out;
    // Once the order has a detailed receipt, by TicketBAI or by an invoice series, the plain one
    // is left out altogether rather than disabled.
    if (!order->extendedTba && order->extendedInvoice.isEmpty())
        out.append({InvoicePrint::print, printers && !_busy, tr("Print the receipt"), {}});
    // Needs a printer, the customer's fiscal data and one of three grounds: a stored TicketBAI
    // identifier, a connection or an invoice series. Offline without a series, an order not yet
    // registered is therefore disabled; with a series it can be issued offline.
    out.append(
        {InvoicePrint::extended, printers && (hasTbai || online || !_series.isEmpty()) && !_busy && fiscal,
            tr("Print a detailed receipt"), {}});
    QString mark;
    switch (order->receiptEmail) {
    case ReceiptEmail::send:
        mark = u"wait"_s;
        break;
    case ReceiptEmail::done:
        mark = u"tick"_s;
        break;
    case ReceiptEmail::error:
        mark = u"exclamation"_s;
        break;
    case ReceiptEmail::none:
        break;
    }
    // Needs no printer. Fiscal data matters only when the series is the sole ground: online, a
    // customer with just an address can be served, while offline with a series the fiscal data
    // must be there too. A message still waiting to go blocks another, but one that is done or
    // failed can be sent again.
    const bool email = (hasTbai || online || (!_series.isEmpty() && fiscal))
        && order->receiptEmail != ReceiptEmail::send && !_busy && !client->email.isEmpty();
    out.append({InvoicePrint::email, email, tr("Send to email"), mark});
    return out;
}

void HistoryReceiptPrint::refresh()
{
    const bool printers = canPrint();
    if (hasMenu()) {
        // With a menu the button stays usable even without printers or during a run, since the
        // e-mail entry needs no printer and the entries carry their own enabled flags.
        _button->setDisabledFlag(false);
        _button->setGraphicsEffect(nullptr);
    } else {
        _button->setDisabledFlag(!printers || _busy);
        if (!printers) {
            // The widget owns its effect and deletes the former one when another or null is set,
            // so repeated refreshes leave none behind. Being busy disables the button without
            // fading it.
            auto *faded = new QGraphicsOpacityEffect(_button);
            faded->setOpacity(0.5);
            _button->setGraphicsEffect(faded);
        } else {
            _button->setGraphicsEffect(nullptr);
        }
    }
}

void HistoryReceiptPrint::openMenu()
{
    if (!hasMenu())
        return;
    _menu = new PopupFrame(this);
    auto *column = new QVBoxLayout(_menu);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    const QList<Entry> offered = entries();
    for (const Entry &entry : offered) {
        auto *item = new QPushButton(entry.text, _menu);
        item->setFlat(true);
        item->setFont(Theme::font(16));
        item->setFixedHeight(kEntryHeight);
        item->setMinimumWidth(260);
        item->setEnabled(entry.enabled);
        item->setStyleSheet(
            u"QPushButton { text-align: left; padding: 0 16px; color: %1; } "
            "QPushButton:disabled { color: %2; }"_s.arg(Theme::text.name(), Theme::grey.name()));
        if (!entry.mark.isEmpty()) {
            // Reverses the item's layout so that the mark stands to the right of the text.
            item->setLayoutDirection(Qt::RightToLeft);
            item->setIcon(Assets::icon(entry.mark, QSize(20, 20), entry.enabled ? Theme::text : Theme::grey));
        }
        // The key by which the language handler in the constructor finds this item again.
        item->setProperty("choice", int(entry.choice));
        // Copied because entry refers to an element of a local list that is gone by the time the
        // item is pressed.
        const InvoicePrint choice = entry.choice;
        connect(item, &QPushButton::clicked, this, [this, choice] {
            if (_menu)
                _menu->close();
            fireAndForget(issue(choice), u"HistoryReceipt print"_s);
        });
        column->addWidget(item);
    }
    // The popup takes its final size from the entries before it is placed under the button.
    _menu->adjustSize();
    _menu->showUnder(_button, nullptr);
}

// Works in the order register, mark, send or reload, print. The e-mail choice leaves after a
// successful sending; the print choices go on to the queue with the receipt as it then stands.
QCoro::Task<> HistoryReceiptPrint::issue(InvoicePrint choice)
{
    if (_busy)
        co_return;
    const auto &shown = _history.order();
    if (!shown)
        co_return;
    // The coroutine's frame can outlive the widget, so this guard is kept in the frame and tested
    // after the waits.
    QPointer<HistoryReceiptPrint> self(this);
    _busy = true;
    refresh();
    // A copy, as the provider may load another order or drop this one while the coroutine waits;
    // the id used below has to remain that of the order chosen.
    const PosOrder order = *shown;
    // The receipt the choice was made on: a reload running when the tasks
    // are built (after the mark below, or a synchronisation's) holds no
    // receipt until it ends.
    HistoryProvider::Receipt chosen = _history.receipt();
    bool marked = false;
    // Set once the "FA" mark is being written: past that point a failure
    // leaves the order perhaps marked, and a plain receipt must not print for
    // it.
    bool extending = false;
    const std::optional<PosClient> client = _history.client();
    RestaurantProvider &restaurant = _providers.restaurant();
    try {
        // The TicketBAI switch is read from the restaurant, so it is loaded first if it is not
        // there yet.
        if (!restaurant.restaurant()) {
            auto loading = restaurant.getRestaurant();
            co_await std::move(loading);
            if (!self)
                co_return;
        }
        const bool tbai = restaurant.restaurant() && restaurant.restaurant()->enableTbai;
        // A plain reprint never asks for registration, nor does an order that already has its
        // detailed TicketBAI receipt.
        const bool askTbai = tbai && !order.extendedTba
            && (choice == InvoicePrint::extended || choice == InvoicePrint::email);
        if (askTbai) {
            auto asking = _providers.sync().printQueue()->getOrderTbai(
                QString(), order.id, client ? client->getFiscalData() : std::nullopt, true);
            co_await std::move(asking);
            if (!self)
                co_return;
        }
        // Marks an order once: with a series already stored, a further detailed print skips the
        // writing and merely prints again.
        if (choice == InvoicePrint::extended && !_series.isEmpty() && order.extendedInvoice.isEmpty()) {
            // Raised before the wait, with marked set after it. A failure in between leaves
            // extending true and marked false, the one combination that stops the printing below.
            extending = true;
            auto writing = _history.extendReceipt(order.id, _series);
            co_await std::move(writing);
            marked = true;
        }
        if (!self)
            co_return;
        if (choice == InvoicePrint::email) {
            auto sending = _history.sendReceipt(order.id, _series);
            co_await std::move(sending);
            if (self) {
                _busy = false;
                refresh();
            }
            co_return;
        }
        if (askTbai) {
            // The tasks then carry the order with its new identifier, so the
            // queue asks for no plain one of its own.
            auto reloading = _history.getReceipt(order.id);
            co_await std::move(reloading);
        }
    } catch (const std::exception &e) {
        QString message;
        // Picks the text by the exception's type: a translated network message, a general one for
        // the database, and the refusal's own text for the rest.
        if (const auto *network = dynamic_cast<const NetworkException *>(&e)) {
            loge(u"HistoryReceipt _printReceipt NetworkException"_s, e);
            message = AppLocalizations::current().networkError(network->message);
        } else if (dynamic_cast<const DatabaseException *>(&e)) {
            loge(u"HistoryReceipt _printReceipt DatabaseException"_s, e);
            message = tr("An error occured while recieving data");
        } else {
            loge(u"HistoryReceipt _printReceipt error"_s, refusalCode(e));
            message = refusalTextOr(e);
        }
        if (self) {
            _busy = false;
            refresh();
            fireAndForget(showMessageDialog(self, message, u"OK"_s), u"HistoryReceipt message"_s);
        }
        // The mark may be stored while the receipt it belongs on could not be
        // read back: nothing prints (the staff have the message), and the
        // detailed receipt is offered again once the receipt shows.
        if (extending && !marked)
            co_return;
    }
    if (!self)
        co_return;
    const HistoryProvider::Receipt &shownNow = _history.receipt();
    // The provider may hold a different order by now. If order A was chosen and B is shown, the
    // ids differ and the copy of A is printed; if A is still shown, its freshly loaded state
    // replaces the copy.
    const bool reloaded = shownNow.order && shownNow.order->id == order.id;
    if (reloaded)
        chosen = shownNow;
    else if (marked)
        chosen.order->extendedInvoice = _series; // as stored: the fiscal receipt prints its block
    queueTasks(choice, chosen);
    _busy = false;
    refresh();
}

// Builds the tasks from the receipt passed in and not from the provider, so a reload in progress
// cannot empty them. With no receipt printer configured the loop queues nothing.
void HistoryReceiptPrint::queueTasks(InvoicePrint choice, const HistoryProvider::Receipt &receipt)
{
    RestaurantProvider &restaurant = _providers.restaurant();
    const bool tbai = restaurant.restaurant() && restaurant.restaurant()->enableTbai;
    const std::optional<PosClient> &client = receipt.client;
    std::optional<FiscalData> fiscal;
    // Fiscal data goes on the detailed receipt alone; for other choices, or without a customer,
    // the task carries none.
    if (choice == InvoicePrint::extended && client)
        fiscal = client->getFiscalData(_series);
    const ReceivedMoney received = ReceivedMoney::of(receipt.invoices);
    for (const PrinterSettings &printer : receiptPrinters(restaurant.printers())) {
        // Each printer gets a task of its own, addressed by the printer's id, or 0 when it has
        // none. The fields below are filled in before addOrderToPrint hands the task over, as the
        // queue may take it up from then on.
        auto task = std::make_shared<PrintTask>(receipt.order ? receipt.order->id : QString(),
            PrintTaskType::receipt,
            PrintTaskOptions {.printerNum = printer.id.value_or(0),
                .address = receipt.address,
                .customer = client,
                .enableTbai = tbai,
                .fiscalData = fiscal,
                .isOnline = false,
                .noPayment = false});
        task->order = receipt.order;
        task->items = receipt.items;
        task->members = receipt.members;
        task->options = receipt.options;
        task->others = {};
        task->total = receipt.total;
        task->subtotal = receipt.subtotal;
        task->discounts = receipt.discounts;
        task->discountsPromo = receipt.discountsPromo;
        task->serviceCharge = receipt.serviceCharge;
        task->tips = received.tips;
        task->taxData = receipt.taxData;
        task->invoices = received.invoices;
        task->isAll = false;
        _providers.sync().addOrderToPrint(task);
    }
}

} // namespace quelby
