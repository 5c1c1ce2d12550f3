/*
 * Draws the history screen: the list alone, then with a paid receipt, its print menu, a receipt
 * closed without payment and a cancelled one. HistoryWorld writes one evening of sample rows to
 * the sheet's new database, then builds the providers and has them load from it. screenWith() sets
 * the selected order and builds the screen on that world, and settled() holds the picture back
 * until list and receipt have loaded. The rows are tied together by ids, so a changed id must be
 * followed through the whole file.
 */
#include "db/db.h"
#include "gallery.h"
#include "helpers/clock.h"
#include "models/pos_area.h"
#include "models/pos_client.h"
#include "models/pos_invoice.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_order_type.h"
#include "models/pos_payment_type.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/pos_table.h"
#include "models/pos_user.h"
#include "providers/history_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/history/history_list.h"
#include "screens/history/history_receipt.h"
#include "screens/history/history_receipt_print.h"
#include "screens/history/history_screen.h"
#include "services/app_context.h"
#include "sheet_setup.h"
#include "sync/sync_provider.h"
#include "widget/navigator.h"
#include "widget/popup_frame.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// Shared by the rows, the session and the providers; a row with another restaurant id would not
// belong to the restaurant the session is signed in to.
const QString kRestaurant = u"gallery-history"_s;

// Keeps the time at 19:30 on the evening of the samples, so pictures do not change with the day
// they are taken. It is later than every timestamp in the sample rows, the last being 19:20.
class StillClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2025, 3, 3), QTime(19, 30)); }
};

// Starts from a paid card order for two guests, and callers then change what differs. The creation
// time is fixed at 18:05, so `updated` should be later than that. The user id is that of the
// waiter row and of the session.
PosOrder sample(const QString &id, const QString &code, const QString &updated)
{
    PosOrder o(id);
    o.restaurantId = kRestaurant;
    o.code = code;
    o.status = OrderStatus::paid;
    o.statusKitchen = OrderStatusKitchen::processed;
    o.paymentMethod = PosPaymentMethod::card;
    o.userId = u"u-history"_s;
    o.guestCount = 2;
    o.created = u"2025-03-03 18:05:00"_s;
    o.updated = updated;
    o.syncDate = 1;
    return o;
}

// The local id is made from order and name, such as "h-plain-Espresso", so two lines of one order
// need different names or an id set by hand.
PosOrderItem line(const QString &orderId, const QString &name, double price, qint64 quantity)
{
    PosOrderItem l;
    l.restaurantId = kRestaurant;
    l.orderId = orderId;
    l.localId = orderId + u'-' + name;
    l.name = name;
    l.price = price;
    l.quantity = quantity;
    l.split = 1;
    return l;
}

// Gives a paid invoice. The amount is not worked out from the order lines, so callers must keep
// the two in step.
PosInvoice payment(const QString &id, const QString &orderId, PosPaymentMethod method, double amount)
{
    PosInvoice i;
    i.id = id;
    i.restaurantId = kRestaurant;
    i.orderId = orderId;
    i.paymentMethod = method;
    i.amount = amount;
    i.status = InvoiceStatus::paid;
    i.created = u"2025-03-03 19:02:00"_s;
    i.paidDate = u"2025-03-03 19:05:00"_s;
    i.syncDate = 1;
    return i;
}

// A terrace restaurant with the card terminal on, and the receipts of one
// evening: a card and cash receipt with a customer, a plain one, one closed
// without payment, a cancelled one and one from an outside channel.
struct HistoryWorld
{
    StillClock clock;
    AppContext context;
    // Owned by sheetScope(), which is passed as its parent, and not by this struct.
    ProviderTree *tree = nullptr;
    HistoryProvider *history = nullptr;

    // The order matters: rows go in first, then the tree and session are made, and only then do
    // the providers load, since they read what is already stored. Each step is waited for, so the
    // world is complete when the constructor returns.
    HistoryWorld()
    {
        context.setClock(clock);
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Terraza"_s;
        restaurant.currency = u"EUR"_s;
        restaurant.dojoEnabled = true;
        restaurant.enableTbai = true;
        runToEnd(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        // Goes with dojoEnabled above: the flag turns the card terminal on for the restaurant, and
        // this row supplies a terminal id.
        runToEnd(DB::insertRows(u"pos_params"_s,
            {Row {{u"name"_s, u"dojo_terminal"_s}, {u"restaurant_id"_s, kRestaurant}, {u"type"_s, 0},
                {u"value"_s, u"tid-gallery"_s}}}));
        QList<Row> types;
        const QStringList names {u"Dining room service"_s, u"Counter pick-up"_s, u"Courier delivery"_s};
        // Codes 0, 1 and 2 index `names` and become the ids 200, 201 and 202. The sample orders
        // carry the code, not the id: orderType 1 goes with "Counter pick-up" and 2 with "Courier
        // delivery". A further code needs a further name.
        for (qint64 code = 0; code < 3; ++code) {
            PosOrderType t;
            t.id = 200 + code;
            t.restaurantId = kRestaurant;
            t.orderType = code;
            t.name = names[code];
            t.displayPos = true;
            types << t.toJsonDB();
        }
        runToEnd(DB::insertRows(u"pos_order_type"_s, types));
        QList<Row> paymentTypes;
        // The same number serves as row id and as payment method: 1 for cash, 2 for card.
        for (const auto &[method, name] : QList<std::pair<qint64, QString>> {{1, u"Cash payment"_s}, {2, u"Card payment"_s}}) {
            PosPaymentType p;
            p.id = method;
            p.restaurantId = kRestaurant;
            p.paymentMethod = method;
            p.name = name;
            p.displayPos = true;
            paymentTypes << p.toJsonDB();
        }
        runToEnd(DB::insertRows(u"pos_payment_type"_s, paymentTypes));
        PosArea area;
        area.id = u"area-terrace"_s;
        area.restaurantId = kRestaurant;
        area.name = u"Terrace"_s;
        runToEnd(DB::insertRows(u"pos_area"_s, {area.toJsonDB()}));
        PosTable table;
        table.id = u"table-12"_s;
        table.restaurantId = kRestaurant;
        table.areaId = area.id;
        table.name = u"T12"_s;
        table.num = 12;
        runToEnd(DB::insertRows(u"pos_table"_s, {table.toJsonDB()}));
        PosUser waiter(u"u-history"_s, u"Wendy"_s, Role::manager, 1);
        waiter.restaurantIds = {kRestaurant};
        runToEnd(DB::insertRows(u"pos_user"_s, {waiter.toJsonDB()}));
        PosClient client;
        client.id = u"client-ana"_s;
        client.restaurantId = kRestaurant;
        client.firstName = u"Ana"_s;
        client.lastName = u"Ruiz"_s;
        client.email = u"ana@example.test"_s;
        runToEnd(DB::insertRows(u"pos_client"_s, {client.toJsonDB()}));

        // The fullest receipt, with table, customer and TBAI id. Its lines come to 27 + 2 + 12.6 =
        // 41.6, which the two invoices below cover with 25 by card and 16.6 in cash.
        PosOrder rich = sample(u"h-rich"_s, u"B-112"_s, u"2025-03-03 19:05:00"_s);
        rich.tableId = table.id;
        rich.clientId = client.id;
        rich.tbaiId = u"TBAI-B95000001-030325-ABCDEF1234567-89A"_s;
        PosOrder plain = sample(u"h-plain"_s, u"B-113"_s, u"2025-03-03 19:20:00"_s);
        plain.paymentMethod = PosPaymentMethod::cash;
        plain.orderType = 1;
        // Closed on the house: the status is removed, a close reason is given, and no invoice is
        // written for it further down.
        PosOrder closed = sample(u"h-closed"_s, u"B-110"_s, u"2025-03-03 18:40:00"_s);
        closed.status = OrderStatus::removed;
        closed.closeReason = OrderCloseReason::onTheHouse;
        closed.tableId = table.id;
        PosOrder canceled = sample(u"h-cancel"_s, u"B-108"_s, u"2025-03-03 18:10:00"_s);
        canceled.status = OrderStatus::canceled;
        // Appears only in the list, as no sheet selects it. Like the closed order it has no
        // invoice.
        PosOrder outside = sample(u"h-outside"_s, u"B-109"_s, u"2025-03-03 18:30:00"_s);
        outside.orderType = 2;
        outside.externalSystem = u"marketplace"_s;
        outside.deliveryPrice = 2.5;
        for (const PosOrder &o : {rich, plain, closed, canceled, outside})
            runToEnd(DB::insertRows(u"pos_order"_s, {o.toJsonDB()}));

        PosTaxData vat;
        vat.id = 1;
        vat.name = u"IVA"_s;
        vat.taxType = TaxType::valueAdded;
        vat.percent = 10;
        // Two pastas at 13.5 make the 27 of the sum above. Only this line and the wine carry the
        // 10 percent tax; the extra has no tax data.
        PosOrderItem pasta = line(rich.id, u"Tagliatelle al ragù"_s, 13.5, 2);
        pasta.taxData = {vat};
        PosOrderItem cheese = line(rich.id, u"Extra parmesan"_s, 1, 2);
        cheese.localParentId = u"00000000-0000-0000-0000-0000000000a1"_s;
        // Replaces the id line() made, so that the cheese's parent id points at the pasta and the
        // extra hangs under its dish. Both ids must be set before the rows are inserted below.
        pasta.localId = cheese.localParentId;
        PosOrderItem wine = line(rich.id, u"Rioja, glass"_s, 4.2, 3);
        wine.taxData = {vat};
        for (const PosOrderItem &l : {pasta, cheese, wine})
            runToEnd(DB::insertRows(u"pos_order_item"_s, {l.toJsonDB()}));
        runToEnd(DB::insertRows(u"pos_order_item"_s, {line(plain.id, u"Espresso"_s, 1.8, 2).toJsonDB()}));
        runToEnd(DB::insertRows(u"pos_order_item"_s, {line(closed.id, u"Lemonade"_s, 3, 1).toJsonDB()}));
        runToEnd(DB::insertRows(u"pos_order_item"_s, {line(canceled.id, u"Burger"_s, 11, 1).toJsonDB()}));
        runToEnd(DB::insertRows(u"pos_order_item"_s, {line(outside.id, u"Poke bowl"_s, 12.9, 1).toJsonDB()}));
        PosInvoice card = payment(u"inv-card"_s, rich.id, PosPaymentMethod::card, 25);
        card.code = u"Dojo_tx-gallery"_s;
        // With the change of 3.4 this stands for 20 handed over: 20 - 3.4 = 16.6.
        PosInvoice cash = payment(u"inv-cash"_s, rich.id, PosPaymentMethod::cash, 16.6);
        cash.change = 3.4;
        cash.tips = 1;
        // Matches the order's single line, two espressos at 1.8.
        PosInvoice plainCash = payment(u"inv-plain"_s, plain.id, PosPaymentMethod::cash, 3.6);
        PosInvoice cancelled = payment(u"inv-cancelled"_s, canceled.id, PosPaymentMethod::card, 11);
        cancelled.status = InvoiceStatus::removed;
        for (const PosInvoice &i : {card, cash, plainCash, cancelled})
            runToEnd(DB::insertRows(u"pos_invoice"_s, {i.toJsonDB()}));

        ProviderTree::Options options;
        options.clock = &clock;
        // The session is set by hand below, so the tree must not load one itself. The sync
        // interval is an hour, far longer than a picture takes, so no timed sync falls into it.
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
        history = &HistoryProvider::addTo(*tree, clock);
        PosSession session;
        session.id = u"u-history"_s;
        session.roleId = Role::manager;
        session.token = u"gallery"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        session.deviceId = u"gallery-device"_s;
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        // Saving the session is not relied on to reach the providers: the restaurant and history
        // providers are each given it directly, before anything is loaded.
        runToEnd(tree->session().saveSession(session));
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(mark);
        history->setSession(session);
        // Lets pending database work finish before the loads begin; the second call at the end
        // does the same for what the loads and the printer setup started.
        settleDatabase();
        runToEnd(tree->restaurant().getRestaurant());
        runToEnd(tree->restaurant().getTables());
        runToEnd(tree->restaurant().getOrderTypes());
        runToEnd(tree->restaurant().getPaymentTypes());
        runToEnd(tree->restaurant().getWaiters());
        QCoro::waitFor(tree->restaurant().getParams(true));
        // One receipt printer (never reached: nothing is printed here) and
        // an online terminal, so the print entries are offered.
        PrinterSettings printer;
        printer.id = 1;
        printer.printer = true;
        printer.printerType = PrinterType::wifi;
        printer.printerWifi = u"127.0.0.1"_s;
        QCoro::waitFor(tree->restaurant().savePrinterConfig(printer));
        QCoro::waitFor(tree->restaurant().getPrinterConfig(true));
        tree->sync().setStatusForTest(true, {}, {});
        settleDatabase();
    }
};

// The first call for a sheet writes the sample rows, so it has to come after freshState() has set
// up the new database. Later calls for the same sheet return the same world.
HistoryWorld &world()
{
    return perSheet<HistoryWorld>();
}

// The selection is set before the screen is built, so the screen finds it in place from the start.
// An empty id leaves no receipt selected, as the plain list sheet needs.
QWidget *screenWith(const QString &selected)
{
    HistoryWorld &w = world();
    w.history->setSelected(selected);
    return new HistoryScreen(w.context, *w.tree);
}

// The cast is unchecked, so this may only serve sheets whose page comes from screenWith(). List
// and receipt load separately, and both must be done: a filled list beside a receipt still loading
// gives false.
bool settled(QWidget *page)
{
    auto *screen = static_cast<HistoryScreen *>(page);
    const bool receipt = screen->receipt()->shown() != HistoryReceipt::Shown::loading;
    return !screen->list()->isLoading() && receipt;
}

} // namespace

QList<Sheet> historySheets()
{
    return {
        Sheet {u"history_list"_s, [] { return screenWith({}); }, {}, settled},
        Sheet {u"history_receipt"_s, [] { return screenWith(u"h-rich"_s); }, {}, settled},
        Sheet {u"history_receipt_menu"_s, [] { return screenWith(u"h-rich"_s); },
            [](Navigator *navigator) {
                // If the current page is not a history screen, or it has no print control, nothing
                // is opened and the sheet shows the bare receipt.
                auto *screen = qobject_cast<HistoryScreen *>(navigator->currentPage());
                HistoryReceiptPrint *print = screen ? screen->receipt()->printControl() : nullptr;
                if (!print)
                    return;
                print->openMenu();
                // The picture takes the navigator only: the menu is drawn on
                // the page where it opens.
                if (PopupFrame *menu = print->menu()) {
                    // Lines up the menu's right edge with that of the control, 4 pixels below it.
                    // With a control 40 wide and a menu 200 wide, x is 40 - 200 = -160 from the
                    // control's left edge, which mapTo() turns into screen widget coordinates.
                    // sizeHint() gives the width the menu asks for without relying on its current
                    // geometry.
                    const QPoint at = print->mapTo(screen, QPoint(print->width() - menu->sizeHint().width(),
                                                               print->height() + 4));
                    menu->setParent(screen);
                    // Drops the window type so the menu becomes an ordinary child, drawn as part
                    // of the page. Changing parent or window flags hides a widget in Qt, so show()
                    // has to come after both, and raise() puts it above its siblings.
                    menu->setWindowFlags(Qt::Widget);
                    menu->move(at);
                    menu->show();
                    menu->raise();
                }
            },
            settled},
        Sheet {u"history_receipt_closed"_s, [] { return screenWith(u"h-closed"_s); }, {}, settled},
        Sheet {u"history_receipt_canceled"_s, [] { return screenWith(u"h-cancel"_s); }, {}, settled},
    };
}

} // namespace quelby::gallery
