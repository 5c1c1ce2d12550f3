// The synchronisation engine against the stand-in server: the upload of the
// records not yet sent and the merge of the answer, two terminals of one
// restaurant, orders being edited while an answer is in flight, the settings
// download the server asks for, and the log upload.
#include "db/db.h"
#include "db/db_handle.h"
#include "fake_clock.h"
#include "helpers/log_helper.h"
#include "models/helpers/json.h"
#include "models/helpers/print_task.h"
#include "models/helpers/uuid_gen.h"
#include "models/sync_settings.h"
#include "network/gzip.h"
#include "network/network.h"
#include "orders/order_provider.h"
#include "print_documents.h"
#include "printer/print_queue.h"
#include "printer/print_receipt_helper.h"
#include "providers/kitchen_provider.h"
#include "providers/restaurant_provider.h"
#include "recording_print_view.h"
#include "refusal.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "standin_hosts.h"
#include "standin_printer.h"
#include "stores/report_store.h"
#include "stores/store_context.h"
#include "sync/orders_merge.h"
#include "sync/sync_provider.h"
#include "test_db_env.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <numeric>
#include <optional>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

const QString kSyncRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
const QString kOrdersPath = u"/pos/sync-pos-orders/"_s + kSyncRestaurant;
const QString kToken = u"sync-token"_s;
// Timers never fire within a test: every run is started by the test.
constexpr int kNoTimerMs = 3'600'000;

QList<Row> rows(const QString &table, const QString &where = {}, const QVariantList &args = {})
{
    return runTask(DB::query(table, {.where = where, .whereArgs = args, .order = u"rowid"_s}));
}

QJsonObject body(const standin::RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// One terminal: its own database and a provider signed in on it.
struct Terminal
{
    TestDbEnv env;
    FakeClock clock {QDateTime::currentDateTimeUtc()};
    std::unique_ptr<SyncProvider> provider;
    PosSession session;
    int interval = kNoTimerMs;

    explicit Terminal(const QString &deviceId, int intervalMs = kNoTimerMs, Role role = Role::manager,
        SyncProvider::PlaySound sound = {})
    {
        PosSession s;
        s.id = u"u-owner"_s;
        s.roleId = role;
        s.token = kToken;
        s.expires = QDateTime::currentSecsSinceEpoch() + 86400;
        s.restaurantId = kSyncRestaurant;
        s.deviceId = deviceId;
        session = s;
        interval = intervalMs;
        provider = std::make_unique<SyncProvider>(
            clock, intervalMs, std::move(sound), std::chrono::milliseconds(kNoTimerMs));
        provider->setSession(s);
    }

    // The program starts again on the same database.
    void restart()
    {
        provider.reset();
        provider = std::make_unique<SyncProvider>(
            clock, interval, SyncProvider::PlaySound {}, std::chrono::milliseconds(kNoTimerMs));
        provider->setSession(session);
    }

    // Downloads the settings; the first orders synchronisation that follows
    // (started by the restaurant) is awaited too.
    void start()
    {
        QVERIFY(runTask(provider->syncSettings()));
        // An orders mark: a till's, or a courier's kept apart from it.
        QTRY_VERIFY(!provider->isSyncing() && provider->lastSync()
            && provider->lastSync()->syncType != PosSync::kSettings);
    }

    bool sync() { return runTask(provider->syncOrders()); }
};

QString insertOrder(int lines, int splits, bool invoice)
{
    PosOrder order(newTimeUuid());
    order.restaurantId = kSyncRestaurant;
    order.tableId = u"t1"_s;
    order.comment = u"first"_s;
    runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
    for (int i = 0; i < lines; ++i) {
        PosOrderItem line(u"m1"_s, u"Line %1"_s.arg(i), 2.5, 1, 1);
        line.localId = newTimeUuid();
        line.orderId = order.id;
        line.restaurantId = kSyncRestaurant;
        runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
    }
    for (int i = 0; i < splits; ++i) {
        PosOrderSplit split;
        split.localId = newTimeUuid();
        split.orderId = order.id;
        split.restaurantId = kSyncRestaurant;
        runTask(DB::insert(u"pos_order_split"_s, split.toJsonDB()));
    }
    if (invoice) {
        PosInvoice inv = PosInvoice::makeNew(
            kSyncRestaurant, u"t1"_s, order.id, u"u-owner"_s, 1, u"2024-05-01 10:00:00"_s);
        inv.amount = 5;
        runTask(DB::insert(u"pos_invoice"_s, inv.toJsonDB()));
        PosInvoiceItem item;
        item.localId = newTimeUuid();
        item.invoiceId = inv.id;
        runTask(DB::insert(u"pos_invoice_item"_s, item.toJsonDB()));
    }
    return order.id;
}

PrintTaskPtr kitchenTask()
{
    return std::make_shared<PrintTask>(newTimeUuid(), PrintTaskType::kitchen, PrintTaskOptions {});
}

// A till's kitchen printing: its kitchen printer (number 1) at a stand-in,
// and the print queue on its synchronisation engine, marking through its
// order engine. Made while the till's database is the process's.
struct TillPrinting
{
    standin::StandinPrinter printer;
    RestaurantProvider restaurant;
    PrintReceiptHelper helper {PrintReceiptHelper::Transports::system()};
    RecordingPrintView view;
    std::unique_ptr<PrintQueue> queue;

    TillPrinting(Terminal &till, OrderProvider &engine)
        : restaurant(till.clock)
    {
        QVERIFY(printer.start());
        PrinterSettings kitchen = networkPrinter();
        kitchen.isKitchen = true;
        kitchen.printerWifiPort = printer.port();
        QVERIFY(runTask(restaurant.savePrinterConfig(kitchen)));
        runTask(restaurant.getPrinterConfig(true));
        queue = std::make_unique<PrintQueue>(PrintQueue::Wiring {
            .sync = *till.provider,
            .restaurant = restaurant,
            .helper = helper,
            .clock = till.clock,
            .orders = [&engine] { return &engine; },
            .view = &view,
        });
    }

    // Queues a kitchen ticket of the open order's lines and waits until the
    // queue is done with it.
    void print(Terminal &till, const PosOrder &order, const QList<PosOrderItem> &lines)
    {
        bool done = false;
        auto task = std::make_shared<PrintTask>(order.id, PrintTaskType::kitchen,
            PrintTaskOptions {.callback = [&done] { done = true; }, .printerNum = 1});
        task->order = order;
        task->items = lines;
        till.provider->addOrderToPrint(task);
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    }
};

// One local change of one kind of record that the upload carries: the record
// (waiting for its upload), the edit the staff make, where the edit is read
// back here and where the server keeps it.
struct LocalEdit
{
    std::function<void()> create;
    QList<std::pair<QString, QVariantList>> statements; // the edit, one transaction
    std::function<QVariant()> localValue;
    std::function<qint64()> localMark; // sync_date of the row that marks it
    std::function<QVariant()> serverValue;
    QVariant edited;
};

QVariant column(const QString &table, const QString &key, const QVariant &value, const QString &name)
{
    const QList<Row> found = rows(table, key + u" = ?"_s, {value});
    return found.isEmpty() ? QVariant() : found.first().value(name);
}

PosOrderItem lineOf(const QString &orderId, const QString &localId)
{
    PosOrderItem line(u"m1"_s, u"Soup"_s, 2.5, 1, 1);
    line.localId = localId;
    line.orderId = orderId;
    line.restaurantId = kSyncRestaurant;
    return line;
}

const QString kOtherRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a02"_s;

// A settings record of `table` with the given id, of one restaurant, put
// into a download.
void putSettingsRecord(
    SyncSettings &download, const QString &table, const QVariant &id, const QString &restaurantId)
{
    // A default record of the kind, as stored, given the id and restaurant.
    const auto of = [&]<class T>(T record) {
        Row row = record.toJsonDB();
        row.insert(u"id"_s, id);
        row.insert(u"restaurant_id"_s, restaurantId);
        if (row.contains(u"name"_s))
            row.insert(u"name"_s, restaurantId);
        return T::fromJsonDB(row);
    };
    if (table == u"pos_area")
        download.areas.append(of(PosArea()));
    else if (table == u"pos_table")
        download.tables.append(of(PosTable()));
    else if (table == u"pos_payment_type")
        download.paymentTypes.append(of(PosPaymentType()));
    else if (table == u"pos_order_type")
        download.orderTypes.append(of(PosOrderType()));
    else if (table == u"pos_station")
        download.stations.append(of(PosStation()));
    else if (table == u"pos_menu_filter")
        download.menuFilter.append(of(PosMenuFilter()));
    else if (table == u"pos_menu")
        download.menu.append(of(PosMenu()));
    else if (table == u"pos_finance_category")
        download.financeCategories.append(of(PosFinanceCategory()));
    else if (table == u"pos_client")
        download.clients.append(of(PosClient()));
    else if (table == u"pos_client_group")
        download.clientGroup.append(of(PosClientGroup()));
    else if (table == u"pos_promotion")
        download.promotions.append(of(PosPromotion()));
    else if (table == u"pos_loyalty_config")
        download.loyaltyCfg.append(of(PosLoyaltyConfig()));
    else if (table == u"pos_duration")
        download.duration.append(of(PosDuration()));
    else if (table == u"pos_delivery_street_area") {
        if (!download.deliveryStreetArea)
            download.deliveryStreetArea = QList<PosDeliveryStreetArea> {};
        download.deliveryStreetArea->append(of(PosDeliveryStreetArea()));
    } else if (table == u"pos_config")
        download.posConfig = of(PosConfig());
    else if (table == u"pos_receipt_config")
        download.receiptConfig = of(PosReceiptConfig());
    else if (table == u"pos_delivery_config")
        download.deliveryConfig = of(PosDeliveryConfig());
    else
        qFatal("no settings list for %s", qPrintable(table));
}

// A row of another restaurant stored here, and an answer for this one that
// brings a record of the same kind with the same server id.
struct SameIds
{
    QString table;
    QString idColumn;
    QVariant id;
    Row otherRow;
    SyncOrders answer;
};

SameIds sameIdsOfTwoRestaurants(const QString &kind, qint64 mark)
{
    SameIds s;
    s.answer.status = u"ok"_s;
    s.answer.syncDate = QString::number(mark);
    s.idColumn = u"id"_s;
    s.id = qint64(1);
    // The same record for either restaurant: only what differs is set apart.
    const auto both = [&](auto record, auto place) {
        auto other = record;
        place(other, kOtherRestaurant, u"other"_s);
        if constexpr (requires { other.syncDate; })
            other.syncDate = mark - 1;
        s.otherRow = other.toJsonDB();
        place(record, kSyncRestaurant, u"this"_s);
        return record;
    };
    const auto local = [](const QString &which) { return u"9e000000-0000-4000-8000-"_s + which; };
    if (kind == u"cash shift") {
        s.table = u"pos_cash_shift"_s;
        PosCashShift shift;
        shift.id = 1;
        shift.userId = u"u-owner"_s;
        shift.startDate = u"2024-05-01 09:00:00"_s;
        shift.isOpen = true;
        s.answer.cashShifts = {both(shift, [&](PosCashShift &r, const QString &rid, const QString &which) {
            r.restaurantId = rid;
            r.lid = local(which);
            r.startOfShift = which == u"this" ? 1.5 : 67.63;
        })};
    } else if (kind == u"waiter shift") {
        s.table = u"pos_user_shift"_s;
        PosUserShift shift;
        shift.id = 1;
        shift.userId = u"u-owner"_s;
        s.answer.userShifts = {both(shift, [&](PosUserShift &r, const QString &rid, const QString &which) {
            r.restaurantId = rid;
            r.lid = local(which);
            r.startDate = which == u"this" ? u"2024-05-01 09:00:00"_s : u"2024-05-01 08:00:00"_s;
        })};
    } else if (kind == u"customer") {
        s.table = u"pos_client"_s;
        s.id = u"x-9101"_s;
        PosClient client;
        client.id = u"x-9101"_s;
        s.answer.clients = {both(client, [&](PosClient &r, const QString &rid, const QString &which) {
            r.restaurantId = rid;
            r.firstName = which;
        })};
    } else if (kind == u"customer address") {
        s.table = u"pos_client_address"_s;
        PosClientAddress address;
        address.id = 1;
        s.answer.clientAddress
            = {both(address, [&](PosClientAddress &r, const QString &rid, const QString &which) {
                  r.restaurantId = rid;
                  r.syncId = local(which);
                  r.address1 = which + u" street"_s;
              })};
    } else if (kind == u"reservation") {
        s.table = u"pos_reservation"_s;
        PosReservation reservation;
        reservation.id = 1;
        reservation.eventDate = u"2024-05-02 21:00:00"_s;
        reservation.duration = 90;
        reservation.status = ReservationStatus::isNew;
        s.answer.reservations
            = {both(reservation, [&](PosReservation &r, const QString &rid, const QString &which) {
                  r.restaurantId = rid;
                  r.localId = local(which);
                  r.name = which;
              })};
    } else if (kind == u"order line" || kind == u"bill split") {
        PosOrder order(local(u"this"_s));
        order.restaurantId = kSyncRestaurant;
        s.answer.orders = {order};
        if (kind == u"order line") {
            s.table = u"pos_order_item"_s;
            PosOrderItem line(u"m1"_s, u"Soup"_s, 2.5, 1, 1);
            line.id = 1;
            s.answer.orderItems[order.id]
                = {both(line, [&](PosOrderItem &r, const QString &rid, const QString &which) {
                      r.restaurantId = rid;
                      r.orderId = local(which);
                      r.localId = local(which + u"-line"_s);
                      r.quantity = which == u"this" ? 1 : 4;
                  })};
        } else {
            s.table = u"pos_order_split"_s;
            PosOrderSplit split;
            split.id = 1;
            s.answer.orderSplits[order.id]
                = {both(split, [&](PosOrderSplit &r, const QString &rid, const QString &which) {
                      r.restaurantId = rid;
                      r.orderId = local(which);
                      r.localId = local(which + u"-split"_s);
                      r.person = which == u"this" ? 1 : 3;
                  })};
        }
    } else if (kind == u"order") {
        s.table = u"pos_order"_s;
        s.id = local(u"shared"_s);
        PosOrder order(s.id.toString());
        s.answer.orders = {both(order, [&](PosOrder &r, const QString &rid, const QString &which) {
            r.restaurantId = rid;
            r.comment = which;
        })};
    } else if (kind == u"notification" || kind == u"withdrawn notification") {
        s.table = u"pos_notification"_s;
        PosNotification note;
        note.id = 1;
        note.eventDate = u"2024-05-01 09:00:00"_s;
        note.type = NotificationType::kitchenReady;
        auto record = note;
        record.restaurantId = kSyncRestaurant;
        record.linkId = u"this"_s;
        record.isDeleted = kind == u"withdrawn notification";
        note.restaurantId = kOtherRestaurant;
        note.linkId = u"other"_s;
        s.otherRow = note.toJsonDB();
        s.answer.notifications = {record};
    }
    return s;
}

LocalEdit localEdit(const QString &kind, standin::StandinSync &server)
{
    const QString orderId = newTimeUuid();
    const QString localId = newTimeUuid();
    const auto serverColumn = [&server](const QString &list, const QString &key, const QString &name) {
        return [&server, list, key, name]() -> QVariant {
            const auto record = server.record(kSyncRestaurant, list, key);
            return record ? record->value(name).toVariant() : QVariant();
        };
    };
    const auto local
        = [](const QString &table, const QString &keyColumn, const QString &key, const QString &name) {
              return [=] { return column(table, keyColumn, key, name); };
          };
    const auto mark = [](const QString &table, const QString &keyColumn, const QString &key) {
        return [=] { return column(table, keyColumn, key, u"sync_date"_s).toLongLong(); };
    };
    const auto createOrder = [orderId, localId](bool withLines) {
        PosOrder order(orderId);
        order.restaurantId = kSyncRestaurant;
        order.comment = u"first"_s;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        if (!withLines)
            return;
        runTask(DB::insert(u"pos_order_item"_s, lineOf(orderId, localId).toJsonDB()));
        PosOrderSplit split;
        split.localId = localId;
        split.orderId = orderId;
        split.restaurantId = kSyncRestaurant;
        split.person = 1;
        runTask(DB::insert(u"pos_order_split"_s, split.toJsonDB()));
    };
    const std::pair<QString, QVariantList> orderChanged {
        u"UPDATE pos_order SET sync_date = 0, updated = ? WHERE id = ?"_s,
        {u"2024-05-01 12:00:00"_s, orderId}};
    LocalEdit e;
    // A record alone in its table, edited in one column.
    const auto plain = [&](const QString &table, const QString &keyColumn, const QString &list,
                           const QString &name, const QVariant &edited, const Row &created) {
        e.create = [table, created] { runTask(DB::insert(table, created)); };
        e.statements = {{u"UPDATE "_s + table + u" SET "_s + name + u" = ?, sync_date = 0 WHERE "_s
                + keyColumn + u" = ?"_s,
            {edited, localId}}};
        e.localValue = local(table, keyColumn, localId, name);
        e.localMark = mark(table, keyColumn, localId);
        e.serverValue = serverColumn(list, localId, name);
        e.edited = edited;
    };
    if (kind == u"order") {
        e.create = [=] { createOrder(false); };
        e.statements
            = {{u"UPDATE pos_order SET comment = ?, sync_date = 0 WHERE id = ?"_s, {u"edited"_s, orderId}}};
        e.localValue = local(u"pos_order"_s, u"id"_s, orderId, u"comment"_s);
        e.serverValue = serverColumn(u"orders"_s, orderId, u"comment"_s);
        e.edited = u"edited"_s;
    } else if (kind == u"fiscal id") {
        // As the print queue stores a TicketBAI identifier.
        e.create = [=] { createOrder(true); };
        e.statements = {{u"UPDATE pos_order SET tbai_id = ?, updated = ?, sync_date = 0 WHERE id = ?"_s,
            {u"TBAI-77"_s, u"2024-05-01 12:00:00"_s, orderId}}};
        e.localValue = local(u"pos_order"_s, u"id"_s, orderId, u"tbai_id"_s);
        e.serverValue = serverColumn(u"orders"_s, orderId, u"tbai_id"_s);
        e.edited = u"TBAI-77"_s;
    } else if (kind == u"order line") {
        e.create = [=] { createOrder(true); };
        e.statements
            = {{u"UPDATE pos_order_item SET quantity = 5 WHERE local_id = ?"_s, {localId}}, orderChanged};
        e.localValue = local(u"pos_order_item"_s, u"local_id"_s, localId, u"quantity"_s);
        e.serverValue = serverColumn(u"order_items"_s, localId, u"quantity"_s);
        e.edited = 5;
    } else if (kind == u"order split") {
        e.create = [=] { createOrder(true); };
        e.statements
            = {{u"UPDATE pos_order_split SET person = 3 WHERE local_id = ?"_s, {localId}}, orderChanged};
        e.localValue = local(u"pos_order_split"_s, u"local_id"_s, localId, u"person"_s);
        e.serverValue = serverColumn(u"order_splits"_s, localId, u"person"_s);
        e.edited = 3;
    } else if (kind.startsWith(u"invoice")) {
        e.create = [=] {
            createOrder(false);
            PosInvoice invoice = PosInvoice::makeNew(
                kSyncRestaurant, u"t1"_s, orderId, u"u-owner"_s, 1, u"2024-05-01 10:00:00"_s);
            invoice.id = localId;
            invoice.amount = 5;
            runTask(DB::insert(u"pos_invoice"_s, invoice.toJsonDB()));
            PosInvoiceItem item;
            item.localId = localId;
            item.invoiceId = localId;
            item.plu = u"first"_s;
            runTask(DB::insert(u"pos_invoice_item"_s, item.toJsonDB()));
        };
        if (kind == u"invoice") {
            e.statements
                = {{u"UPDATE pos_invoice SET amount = 7.5, sync_date = 0 WHERE id = ?"_s, {localId}}};
            e.localValue = local(u"pos_invoice"_s, u"id"_s, localId, u"amount"_s);
            e.serverValue = serverColumn(u"invoices"_s, localId, u"amount"_s);
            e.edited = 7.5;
        } else {
            e.statements
                = {{u"UPDATE pos_invoice_item SET plu = ? WHERE local_id = ?"_s, {u"edited"_s, localId}},
                    {u"UPDATE pos_invoice SET sync_date = 0 WHERE id = ?"_s, {localId}}};
            e.localValue = local(u"pos_invoice_item"_s, u"local_id"_s, localId, u"plu"_s);
            e.serverValue = [&server, localId]() -> QVariant {
                const auto invoice = server.record(kSyncRestaurant, u"invoices"_s, localId);
                return invoice ? invoice->value(u"invoice_items"_s)
                                     .toArray()
                                     .first()
                                     .toObject()
                                     .value(u"plu"_s)
                                     .toVariant()
                               : QVariant();
            };
            e.edited = u"edited"_s;
        }
        e.localMark = mark(u"pos_invoice"_s, u"id"_s, localId);
    } else if (kind == u"customer") {
        PosClient client;
        client.id = localId;
        client.restaurantId = kSyncRestaurant;
        client.phone = u"111"_s;
        plain(u"pos_client"_s, u"id"_s, u"clients"_s, u"phone"_s, u"222"_s, client.toJsonDB());
    } else if (kind == u"customer address") {
        PosClientAddress address;
        address.syncId = localId;
        address.restaurantId = kSyncRestaurant;
        address.comment = u"first"_s;
        plain(u"pos_client_address"_s, u"sync_id"_s, u"client_address"_s, u"comment"_s, u"ring twice"_s,
            address.toJsonDB());
    } else if (kind == u"staff") {
        PosUser user(localId, u"Ana"_s, Role::waiter, 1);
        user.pin = u"1111"_s;
        plain(u"pos_user"_s, u"id"_s, u"users"_s, u"pin"_s, u"2222"_s, user.toJsonDB());
    } else if (kind == u"cash shift") {
        PosCashShift shift(localId);
        shift.restaurantId = kSyncRestaurant;
        shift.userId = u"u-owner"_s;
        shift.startDate = u"2024-05-01 09:00:00"_s;
        shift.isOpen = true;
        plain(u"pos_cash_shift"_s, u"lid"_s, u"cash_shifts"_s, u"end_date"_s, u"2024-05-01 18:00:00"_s,
            shift.toJsonDB());
    } else if (kind == u"waiter shift") {
        PosUserShift shift;
        shift.lid = localId;
        shift.restaurantId = kSyncRestaurant;
        shift.userId = u"u-owner"_s;
        shift.startDate = u"2024-05-01 09:00:00"_s;
        plain(u"pos_user_shift"_s, u"lid"_s, u"user_shifts"_s, u"end_date"_s, u"2024-05-01 17:00:00"_s,
            shift.toJsonDB());
    } else if (kind == u"reservation") {
        PosReservation reservation;
        reservation.localId = localId;
        reservation.restaurantId = kSyncRestaurant;
        reservation.name = u"Ruiz"_s;
        reservation.eventDate = u"2024-05-02 21:00:00"_s;
        reservation.duration = 90;
        reservation.status = ReservationStatus::isNew;
        plain(u"pos_reservation"_s, u"local_id"_s, u"reservations"_s, u"guest_count"_s, 6,
            reservation.toJsonDB());
    } else if (kind == u"cash movement") {
        PosFinanceTransaction move;
        move.localId = localId;
        move.restaurantId = kSyncRestaurant;
        move.comment = u"change for the till"_s;
        move.sumFrom = 20;
        plain(u"pos_finance_transaction"_s, u"local_id"_s, u"transactions"_s, u"comment"_s, u"tips"_s,
            move.toJsonDB());
    }
    if (!e.localMark)
        e.localMark = mark(u"pos_order"_s, u"id"_s, orderId);
    return e;
}

QCoro::Task<> applyEdit(QList<std::pair<QString, QVariantList>> statements)
{
    auto opening = DB::getDb();
    const DbHandle db = co_await std::move(opening);
    auto writing = db.transaction([statements](DbConnection &c) {
        for (const auto &[sql, args] : statements)
            c.rawUpdate(sql, args);
    });
    co_await std::move(writing);
}

// Every row of every table, to compare the whole database before and after.
QMap<QString, QList<Row>> snapshot()
{
    QMap<QString, QList<Row>> out;
    const QList<Row> tables = runTask(
        DB::rawQuery({}, u"SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'pos_%'"_s));
    for (const Row &table : tables) {
        const QString name = table.value(u"name"_s).toString();
        out.insert(name, runTask(DB::rawQuery({}, u"SELECT * FROM "_s + name + u" ORDER BY rowid"_s)));
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(quelby::standin::Fault)

class TestSyncProvider : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinHosts> _hosts;

    standin::StandinSync &server() { return _hosts->balancer().state().restaurants().sync(); }

    // One orders synchronisation whose answer is held back by the server
    // while `write` changes the local database.
    bool syncWithWriteInFlight(Terminal &terminal, const std::function<void()> &write)
    {
        const qsizetype before = _hosts->balancer().requests(kOrdersPath).size();
        standin::Fault slow = standin::Fault::delay(800);
        slow.times = 1;
        _hosts->balancer().setFault(kOrdersPath, slow);
        QCoro::Task<bool> running = terminal.provider->syncOrders();
        if (!QTest::qWaitFor([&] { return _hosts->balancer().requests(kOrdersPath).size() == before + 1; }))
            return false;
        write();
        return runTask(std::move(running));
    }

    // Points the process's database at one terminal's own.
    static void use(Terminal &terminal)
    {
        DB::close();
        DB::setDocumentsDirectory(terminal.env.documentsPath());
    }
    static QSet<QString> localIds(const QString &orderId)
    {
        QSet<QString> ids;
        for (const Row &line : rows(u"pos_order_item"_s, u"order_id = ?"_s, {orderId}))
            ids.insert(line.value(u"local_id"_s).toString());
        return ids;
    }
    static QString comment(const QString &orderId)
    {
        return column(u"pos_order"_s, u"id"_s, orderId, u"comment"_s).toString();
    }
    static void editComment(const QString &orderId, const QString &text)
    {
        runTask(DB::rawUpdate(
            u"UPDATE pos_order SET comment = ?, sync_date = 0 WHERE id = ?"_s, {text, orderId}));
    }
    // The order is open on the terminal's screen and its engine saves it
    // while the answer of the `merge`th merge from now is in flight (1: the
    // catch-up's, 2: the upload's): marked as being edited, then written.
    static void saveWhileOpen(
        Terminal &terminal, int merge, const QString &orderId, std::function<void(DbConnection &)> save)
    {
        auto merges = std::make_shared<int>(0);
        terminal.provider->setBeforeMergeHook([merges, merge, orderId, save]() -> QCoro::Task<> {
            if (++*merges != merge)
                co_return;
            auto marking = SyncProvider::skipOrder(orderId);
            co_await std::move(marking);
            auto opening = DB::getDb();
            const DbHandle db = co_await std::move(opening);
            auto writing = db.transaction([save, orderId](DbConnection &c) {
                save(c);
                c.rawUpdate(u"UPDATE pos_order SET sync_date = 0 WHERE id = ?"_s, {orderId});
            });
            co_await std::move(writing);
        });
    }

    // The edit lock the server holds on the order now, by device ("" for none).
    QString lockHolder(const QString &orderId)
    {
        const std::optional<QJsonObject> lock
            = _hosts->balancer().state().restaurants().editLock(kSyncRestaurant, orderId);
        return lock ? lock->value(u"device_id"_s).toString() : QString();
    }
    // The lock requests the device sent for the order, of any event.
    qsizetype lockRequestsOf(const QString &device, const QString &orderId)
    {
        qsizetype count = 0;
        for (standin::StandinServer *host : {&_hosts->balancer(), &_hosts->direct()}) {
            for (const standin::RecordedRequest &r :
                host->requests(u"/pos/sync-pos-lock/"_s + kSyncRestaurant)) {
                const QJsonObject sent = body(r);
                count += sent.value(u"device_id"_s).toString() == device
                    && sent.value(u"order_id"_s).toString() == orderId;
            }
        }
        return count;
    }

private slots:
    void init()
    {
        _hosts = std::make_unique<StandinHosts>();
        _hosts->signIn(kToken);
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress> {QHostAddress::LocalHost};
        });
    }

    void cleanup()
    {
        Network::setHostResolver({});
        _hosts.reset();
    }

    void firstRunSendsNoMarkAndUnsentOrdersGoUpWhole()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        const auto first = _hosts->balancer().requests(kOrdersPath);
        QCOMPARE(first.size(), 1);
        QVERIFY(body(first.first()).value(u"sync_date"_s).isNull());
        const qint64 firstMark = a.provider->lastSync()->syncDate;

        const QString orderId = insertOrder(2, 1, true);
        QVERIFY(a.sync());

        const QJsonObject sent = body(_hosts->balancer().requests(kOrdersPath).last());
        QCOMPARE(sent.value(u"sync_date"_s).toString(), QString::number(firstMark));
        QCOMPARE(sent.value(u"orders"_s).toArray().size(), 1);
        QCOMPARE(sent.value(u"order_items"_s).toObject().value(orderId).toArray().size(), 2);
        QCOMPARE(sent.value(u"order_splits"_s).toObject().value(orderId).toArray().size(), 1);
        const QJsonArray invoices = sent.value(u"invoices"_s).toArray();
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(invoices.first().toObject().value(u"invoice_items"_s).toArray().size(), 1);

        // The answer's mark is on every merged row and in the saved record.
        const qint64 mark = a.provider->lastSync()->syncDate;
        QVERIFY(mark > firstMark);
        QCOMPARE(
            rows(u"pos_order"_s, u"id = ?"_s, {orderId}).first().value(u"sync_date"_s).toLongLong(), mark);
        QCOMPARE(rows(u"pos_invoice"_s).first().value(u"sync_date"_s).toLongLong(), mark);
        const QList<Row> lines = rows(u"pos_order_item"_s, u"order_id = ?"_s, {orderId});
        QCOMPARE(lines.size(), 2);
        for (const Row &line : lines)
            QVERIFY(line.value(u"id"_s).toLongLong() > 0); // the server's ids came back
        const QList<Row> marks = rows(u"pos_sync"_s, u"sync_type = 1"_s);
        QCOMPARE(marks.last().value(u"sync_date"_s).toLongLong(), mark);

        // Nothing left to send: the next upload carries no order.
        QVERIFY(a.sync());
        QVERIFY(body(_hosts->balancer().requests(kOrdersPath).last()).value(u"orders"_s).toArray().isEmpty());

        // Rounds that bring nothing move the one record of the run on instead
        // of adding one each.
        const qsizetype kept = rows(u"pos_sync"_s, u"sync_type = 1"_s).size();
        QVERIFY(a.sync());
        const QList<Row> after = rows(u"pos_sync"_s, u"sync_type = 1"_s);
        QCOMPARE(after.size(), kept);
        QCOMPARE(after.last().value(u"sync_date"_s).toLongLong(), a.provider->lastSync()->syncDate);
        QCOMPARE(after.last().value(u"id"_s).toLongLong(), a.provider->lastSync()->id);
    }

    void anOrderOfOneTerminalReachesTheOther()
    {
        QString orderId;
        {
            Terminal a(u"dev-a"_s);
            a.start();
            orderId = insertOrder(1, 0, false);
            QVERIFY(a.sync());
        }
        Terminal b(u"dev-b"_s);
        b.start();
        if (rows(u"pos_order"_s, u"id = ?"_s, {orderId}).isEmpty())
            QVERIFY(b.sync());
        const QList<Row> orders = rows(u"pos_order"_s, u"id = ?"_s, {orderId});
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders.first().value(u"comment"_s).toString(), u"first"_s);
        QCOMPARE(rows(u"pos_order_item"_s, u"order_id = ?"_s, {orderId}).size(), 1);
        QVERIFY(server().record(kSyncRestaurant, u"orders"_s, orderId));
    }

    void anOrderEditedWhileTheAnswerIsInFlightKeepsItsChange()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        const QString orderId = insertOrder(1, 0, false);
        QVERIFY(syncWithWriteInFlight(a, [&] {
            // The order engine writes a change and marks the order meanwhile.
            runTask(
                DB::rawUpdate(u"UPDATE pos_order SET comment = ? WHERE id = ?"_s, {u"edited"_s, orderId}));
            runTask(SyncProvider::skipOrder(orderId));
        }));

        const Row row = rows(u"pos_order"_s, u"id = ?"_s, {orderId}).first();
        QCOMPARE(row.value(u"comment"_s).toString(), u"edited"_s);
        QCOMPARE(row.value(u"sync_date"_s).toLongLong(), 0);

        // It goes up again with its change, and the marks were cleared.
        QVERIFY(a.sync());
        const QJsonArray sent
            = body(_hosts->balancer().requests(kOrdersPath).last()).value(u"orders"_s).toArray();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().toObject().value(u"comment"_s).toString(), u"edited"_s);
        QVERIFY(SyncProvider::skippedOrders().isEmpty());
        QCOMPARE(server().record(kSyncRestaurant, u"orders"_s, orderId)->value(u"comment"_s).toString(),
            u"edited"_s);
    }

    // An order marked as being edited while the round's answer is on its way
    // keeps its local state; if it is still as the round uploaded it, it is
    // on the server and must not go up again, and its lines and splits take
    // the server's ids from that answer (no later answer brings them). An
    // edited one goes up again and takes them from the next answer.
    void anOrderMarkedDuringTheRoundGoesUpOnceUnlessItChanged_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("marked only") << false;
        QTest::newRow("edited and marked") << true;
    }
    void anOrderMarkedDuringTheRoundGoesUpOnceUnlessItChanged()
    {
        QFETCH(bool, edited);
        Terminal a(u"dev-a"_s);
        a.start();
        const QString orderId = insertOrder(2, 1, false);
        const auto withoutServerId = [&orderId] {
            return rows(u"pos_order_item"_s, u"order_id = ? AND id = 0"_s, {orderId}).size()
                + rows(u"pos_order_split"_s, u"order_id = ? AND id = 0"_s, {orderId}).size();
        };
        QVERIFY(syncWithWriteInFlight(a, [&] {
            if (edited) {
                runTask(DB::rawUpdate(
                    u"UPDATE pos_order SET comment = ? WHERE id = ?"_s, {u"edited"_s, orderId}));
            }
            runTask(SyncProvider::skipOrder(orderId));
        }));
        QCOMPARE(column(u"pos_order"_s, u"id"_s, orderId, u"sync_date"_s).toLongLong() == 0, edited);
        QCOMPARE(comment(orderId), edited ? u"edited"_s : u"first"_s);
        QCOMPARE(withoutServerId() == 0, !edited);

        QVERIFY(a.sync());
        const QJsonArray sent
            = body(_hosts->balancer().requests(kOrdersPath).last()).value(u"orders"_s).toArray();
        QCOMPARE(sent.size(), edited ? 1 : 0);
        QCOMPARE(withoutServerId(), 0);
        QCOMPARE(rows(u"pos_order_item"_s, u"order_id = ?"_s, {orderId}).size(), 2);
        QCOMPARE(rows(u"pos_order_split"_s, u"order_id = ?"_s, {orderId}).size(), 1);
    }

    void aShiftChangedWhileTheAnswerIsInFlightIsNotReverted()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        const auto cashShift = [](const QString &lid) {
            PosCashShift shift(lid);
            shift.restaurantId = kSyncRestaurant;
            shift.userId = u"u-owner"_s;
            shift.startDate = u"2024-05-01 09:00:00"_s;
            shift.isOpen = true;
            return shift;
        };
        runTask(DB::insert(u"pos_cash_shift"_s, cashShift(u"lid-kept"_s).toJsonDB()));
        runTask(DB::insert(u"pos_cash_shift"_s, cashShift(u"lid-edited"_s).toJsonDB()));
        QSignalSpy shifts(a.provider.get(), &SyncProvider::shiftUpdated);
        QVERIFY(syncWithWriteInFlight(a, [&] {
            runTask(DB::rawUpdate(u"UPDATE pos_cash_shift SET is_open = 0, end_date = ? WHERE lid = ?"_s,
                {u"2024-05-01 18:00:00"_s, u"lid-edited"_s}));
        }));

        const QList<Row> edited = rows(u"pos_cash_shift"_s, u"lid = ?"_s, {u"lid-edited"_s});
        QCOMPARE(edited.size(), 1);
        QCOMPARE(edited.first().value(u"end_date"_s).toString(), u"2024-05-01 18:00:00"_s);
        QCOMPARE(edited.first().value(u"sync_date"_s).toLongLong(), 0);
        const QList<Row> kept = rows(u"pos_cash_shift"_s, u"lid = ?"_s, {u"lid-kept"_s});
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first().value(u"id"_s).toLongLong() > 0);
        QCOMPARE(kept.first().value(u"sync_date"_s).toLongLong(), a.provider->lastSync()->syncDate);
        QCOMPARE(shifts.size(), 1);
    }

    // A bad answer of the server, to the orders round, the settings
    // download or the log upload, stores nothing and marks nothing sent: the
    // database is as it was, the error is in the status, and the next call
    // sends everything. An answer holding another restaurant's records is
    // one of them.
    void serverFaultsLoseNothing_data()
    {
        QTest::addColumn<QString>("call"); // "orders", "settings" or "log"
        QTest::addColumn<standin::Fault>("fault");
        QTest::addColumn<QString>("error"); // "server", "sync", or none in the status
        standin::Fault failing = standin::Fault::answer(500, "server failure");
        QTest::newRow("status 500") << u"orders"_s << failing << u"server"_s;
        QTest::newRow("broken JSON") << u"orders"_s << standin::Fault::broken() << u"sync"_s;
        standin::Fault notANumber = standin::Fault::jsonAnswer(
            QJsonObject {{u"status"_s, u"ok"_s}, {u"sync_date"_s, u"soon"_s}, {u"orders"_s, QJsonArray {}}});
        QTest::newRow("mark not a number") << u"orders"_s << notANumber << u"sync"_s;

        const QString other = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a02"_s;
        PosUser foreignStaff(u"u-foreign"_s, u"Foreign"_s, Role::waiter, 1);
        foreignStaff.pin = u"9999"_s;
        foreignStaff.restaurantIds = {other};
        SyncOrders foreignOrder;
        foreignOrder.status = u"ok"_s;
        foreignOrder.syncDate = u"4102444800000"_s;
        PosOrder order(u"o-foreign"_s);
        order.restaurantId = other;
        foreignOrder.orders = {order};
        QTest::newRow("another restaurant's order")
            << u"orders"_s << standin::Fault::jsonAnswer(json::toQJson(foreignOrder.toJson())) << u"sync"_s;
        // (Staff rows of another restaurant in the orders answer are left out
        // one by one: aStaffRowOfAnotherRestaurantNeverStopsTheRound.)

        SyncSettings otherRestaurant;
        otherRestaurant.syncDate = u"4102444800000"_s;
        otherRestaurant.restaurant.id = other;
        otherRestaurant.users = {foreignStaff};
        QTest::newRow("another restaurant's settings")
            << u"settings"_s << standin::Fault::jsonAnswer(json::toQJson(otherRestaurant.toJson()))
            << u"sync"_s;
        // (The settings' staff are the company's, colleagues of its other
        // restaurants among them: stored whole, never offered here,
        // tst_user_form's aColleagueOfAnotherRestaurantIsStoredButNeverLetIn.)

        QTest::newRow("log not kept")
            << u"log"_s << standin::Fault::jsonAnswer(QJsonObject {{u"status"_s, u"error"_s}}) << QString();
    }

    void serverFaultsLoseNothing()
    {
        QFETCH(QString, call);
        QFETCH(standin::Fault, fault);
        QFETCH(QString, error);
        Terminal a(u"dev-a"_s);
        LogHelper::instance().cleanFile();
        a.start();
        const QString orderId = insertOrder(1, 0, false);
        const LocalEdit move = localEdit(u"cash movement"_s, server());
        move.create();
        logi(u"a line for support"_s);
        LogHelper::instance().flush();
        const QString logPath = u"/pos/logs/"_s + kSyncRestaurant + u"/dev-a"_s;
        const QHash<QString, QString> paths {{u"orders"_s, kOrdersPath},
            {u"settings"_s, u"/pos/sync-pos-settings/"_s + kSyncRestaurant + u"/dev-a"_s},
            {u"log"_s, logPath}};
        fault.times = 1;
        _hosts->balancer().setFault(paths.value(call), fault);
        const auto run = [&] {
            if (call == u"log") {
                runTask(a.provider->uploadLogFile(true));
                return !server().logs().isEmpty();
            }
            return call == u"orders" ? a.sync() : runTask(a.provider->syncSettings());
        };
        const QMap<QString, QList<Row>> before = snapshot();

        QVERIFY(!run());
        QVERIFY(!a.provider->isSyncing());
        QCOMPARE(a.provider->serverError().isEmpty(), error != u"server");
        QCOMPARE(a.provider->syncError().isEmpty(), error != u"sync");
        const QMap<QString, QList<Row>> after = snapshot();
        for (const QString &table : before.keys())
            QVERIFY2(after.value(table) == before.value(table), qPrintable(table));

        // The next call sends it and clears the errors.
        QVERIFY(run());
        QVERIFY(a.provider->serverError().isEmpty() && a.provider->syncError().isEmpty());
        if (call == u"log") {
            QVERIFY(gzip::decompress(server().logs().first().content).data.contains("a line for support"));
            return;
        }
        QTRY_VERIFY(!a.provider->isSyncing());
        QVERIFY(a.sync());
        QVERIFY(column(u"pos_order"_s, u"id"_s, orderId, u"sync_date"_s).toLongLong() > 0);
        QVERIFY(move.localMark() > 0);
        QVERIFY(rows(u"pos_user"_s, u"id = ?"_s, {u"u-foreign"_s}).isEmpty());
        QVERIFY(rows(u"pos_order"_s, u"id = ?"_s, {u"o-foreign"_s}).isEmpty());
    }

    // A terminal holds the rows of every restaurant signed in on it, and two
    // restaurants' records can carry the same server id: an answer for one
    // restaurant never changes a row of the other, whichever table.
    void aRecordOfOneRestaurantNeverOverwritesAnothers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("bothKept"); // false: this restaurant's record is not kept (an order's UUID is
                                            // its key; a withdrawn notification goes)
        for (const QString &kind : {u"cash shift"_s, u"waiter shift"_s, u"order line"_s, u"bill split"_s,
                 u"customer"_s, u"customer address"_s, u"reservation"_s})
            QTest::newRow(qPrintable(kind)) << kind << true;
        QTest::newRow("order") << u"order"_s << false;
        QTest::newRow("notification") << u"notification"_s << true;
        QTest::newRow("withdrawn notification") << u"withdrawn notification"_s << false;
    }
    void aRecordOfOneRestaurantNeverOverwritesAnothers()
    {
        QFETCH(QString, kind);
        QFETCH(bool, bothKept);
        Terminal b(u"dev-a"_s);
        b.start();
        const SameIds same = sameIdsOfTwoRestaurants(kind, b.provider->lastSync()->syncDate + 1);
        runTask(DB::insert(same.table, same.otherRow));
        const auto others = [&] { return rows(same.table, u"restaurant_id = ?"_s, {kOtherRestaurant}); };
        const QList<Row> before = others();
        QCOMPARE(before.size(), 1);
        // A later round's answer of the same record again changes nothing of
        // the other restaurant either, and stores the record once.
        for (int round = 0; round < 2; ++round) {
            _hosts->balancer().setFault(
                kOrdersPath, standin::Fault::jsonAnswer(json::toQJson(same.answer.toJson())).once());
            QVERIFY(b.sync());
            QCOMPARE(others(), before);
            QCOMPARE(rows(same.table, u"restaurant_id = ? AND "_s + same.idColumn + u" = ?"_s,
                         {kSyncRestaurant, same.id})
                         .size(),
                bothKept ? 1 : 0);
        }
    }

    // The upload carries the unsent staff rows of every restaurant, so the
    // answer brings them back naming another restaurant. A staff row this till
    // sent, or a staff member stored here as one of this restaurant's who has
    // moved, is stored as any other; one it knows nothing of is never stored.
    // None of them stops the round: it succeeds, and another till's order
    // arrives with it.
    void aStaffRowOfAnotherRestaurantNeverStopsTheRound_data()
    {
        QTest::addColumn<QString>("staff");
        QTest::addColumn<bool>("stored");
        QTest::newRow("unsent here, a PIN set under the other restaurant") << u"sent"_s << true;
        QTest::newRow("stored here as this restaurant's, moved away") << u"moved"_s << true;
        QTest::newRow("never sent here nor stored") << u"stranger"_s << false;
    }
    void aStaffRowOfAnotherRestaurantNeverStopsTheRound()
    {
        QFETCH(QString, staff);
        QFETCH(bool, stored);
        Terminal a(u"dev-a"_s);
        a.start();
        PosUser user(u"u-other-staff"_s, u"Lia"_s, Role::waiter, 1);
        user.pin = u"4321"_s;
        user.restaurantIds = {kOtherRestaurant};
        if (staff == u"sent") {
            runTask(DB::insert(u"pos_user"_s, user.toJsonDB()));
        } else {
            if (staff == u"moved") {
                PosUser here = user;
                here.restaurantIds = {kSyncRestaurant};
                here.syncDate = a.provider->lastSync()->syncDate;
                runTask(DB::insert(u"pos_user"_s, here.toJsonDB()));
            }
            server().publish(kSyncRestaurant, {{u"users"_s, QJsonArray {user.toJson().toJsonObject()}}});
        }
        // Another till's order, on the server since this till's last round.
        PosOrder order(newTimeUuid());
        order.restaurantId = kSyncRestaurant;
        order.comment = u"from another till"_s;
        server().publish(kSyncRestaurant, {{u"orders"_s, QJsonArray {order.toJson().toJsonObject()}}});

        QVERIFY(a.sync());
        QVERIFY(a.provider->syncError().isEmpty());
        QCOMPARE(column(u"pos_order"_s, u"id"_s, order.id, u"comment"_s).toString(), u"from another till"_s);
        const QList<Row> users = rows(u"pos_user"_s, u"id = ?"_s, {user.id});
        QCOMPARE(users.size(), stored ? 1 : 0);
        if (stored) {
            QCOMPARE(PosUser::fromJsonDB(users.first()).restaurantIds, QStringList {kOtherRestaurant});
            QCOMPARE(users.first().value(u"sync_date"_s).toLongLong(), a.provider->lastSync()->syncDate);
        }
        // Sent, it does not go up again; and the next round goes ahead too.
        QVERIFY(a.sync());
        QVERIFY(body(_hosts->balancer().requests(kOrdersPath).last()).value(u"users"_s).toArray().isEmpty());
        QCOMPARE(rows(u"pos_user"_s, u"id = ?"_s, {user.id}).size(), stored ? 1 : 0);
    }

    // An uploaded record counts as sent only once an answer brings it back:
    // one the answer leaves out keeps its upload mark and goes up again.
    void aRecordTheAnswerLeavesOutGoesUpAgain_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString &kind : {u"order"_s, u"invoice"_s, u"customer"_s, u"staff"_s, u"cash shift"_s,
                 u"reservation"_s, u"cash movement"_s})
            QTest::newRow(qPrintable(kind)) << kind;
    }
    void aRecordTheAnswerLeavesOutGoesUpAgain()
    {
        QFETCH(QString, kind);
        Terminal a(u"dev-a"_s);
        a.start();
        const LocalEdit edit = localEdit(kind, server());
        edit.create();
        SyncOrders nothing;
        nothing.status = u"ok"_s;
        nothing.syncDate = QString::number(a.provider->lastSync()->syncDate + 1);
        _hosts->balancer().setFault(
            kOrdersPath, standin::Fault::jsonAnswer(json::toQJson(nothing.toJson())).once());
        QVERIFY(a.sync());
        QCOMPARE(edit.localMark(), 0);

        QVERIFY(a.sync());
        QVERIFY(edit.serverValue().isValid());
        QVERIFY(edit.localMark() > 0);
    }

    // A waiter shift the answer brings back without its local id is found
    // by its server id or, before it had one, by its user and start: one row
    // of it stays, marked sent, and it does not go up again.
    void aWaiterShiftBroughtBackWithoutItsLocalIdIsOneRow_data()
    {
        QTest::addColumn<qint64>("sentId");
        QTest::newRow("sent before the server numbered it") << qint64(0);
        QTest::newRow("closed after it was numbered") << qint64(500);
    }
    void aWaiterShiftBroughtBackWithoutItsLocalIdIsOneRow()
    {
        QFETCH(qint64, sentId);
        Terminal a(u"dev-a"_s);
        a.start();
        PosUserShift shift;
        shift.id = sentId;
        shift.lid = newTimeUuid();
        shift.restaurantId = kSyncRestaurant;
        shift.userId = u"u-owner"_s;
        shift.startDate = u"2024-05-01 09:00:00"_s;
        shift.endDate = u"2024-05-01 17:00:00"_s;
        runTask(DB::insert(u"pos_user_shift"_s, shift.toJsonDB()));

        SyncOrders answer;
        answer.status = u"ok"_s;
        answer.syncDate = QString::number(a.provider->lastSync()->syncDate + 1);
        PosUserShift back = shift;
        back.id = 500;
        back.lid.clear();
        answer.userShifts = {back};
        QJsonObject json = json::toQJson(answer.toJson());
        QJsonObject record = json.value(u"user_shifts"_s).toArray().first().toObject();
        record.remove(u"lid"_s);
        json.insert(u"user_shifts"_s, QJsonArray {record});
        _hosts->balancer().setFault(kOrdersPath, standin::Fault::jsonAnswer(json).once());
        QVERIFY(a.sync());

        const QList<Row> stored = rows(u"pos_user_shift"_s, u"user_id = ?"_s, {u"u-owner"_s});
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value(u"id"_s).toLongLong(), 500);
        QVERIFY(stored.first().value(u"sync_date"_s).toLongLong() > 0);
        QVERIFY(a.sync());
        QVERIFY(body(_hosts->balancer().requests(kOrdersPath).last())
                    .value(u"user_shifts"_s)
                    .toArray()
                    .isEmpty());
    }

    // "unauthorized" ends the session on show. A refusal of the session
    // that a new sign-in replaced, said before the sign-in or answered after
    // it, must not end the new one.
    void aRefusedSessionsErrorDoesNotReachTheNextSignIn_data()
    {
        QTest::addColumn<bool>("heldAnswer"); // else a stored session found expired
        QTest::newRow("expired session refused, then a sign-in") << false;
        QTest::newRow("401 held until after the sign-in") << true;
    }
    void aRefusedSessionsErrorDoesNotReachTheNextSignIn()
    {
        QFETCH(bool, heldAnswer);
        Terminal a(u"dev-a"_s);
        a.start();
        const auto sessionOf = [](const QString &id, const QString &token, qint64 expires) {
            PosSession s;
            s.id = id;
            s.roleId = Role::manager;
            s.token = token;
            s.expires = expires;
            s.restaurantId = kSyncRestaurant;
            s.deviceId = u"dev-a"_s;
            return s;
        };
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        std::optional<QCoro::Task<bool>> refused;
        if (heldAnswer) {
            standin::Fault late = standin::Fault::answer(401, "unauthorized");
            late.delayMs = 800;
            late.times = 1;
            _hosts->balancer().setFault(kOrdersPath, late);
            const qsizetype before = _hosts->balancer().requests(kOrdersPath).size();
            refused.emplace(a.provider->syncOrders());
            QTRY_COMPARE(_hosts->balancer().requests(kOrdersPath).size(), before + 1);
        } else {
            a.provider->setSession(sessionOf(u"u-rider"_s, u"old-token"_s, now - 60));
            QTRY_COMPARE(a.provider->serverError(), u"unauthorized"_s);
        }

        _hosts->signIn(u"new-token"_s);
        a.provider->setSession(sessionOf(u"u-cashier"_s, u"new-token"_s, now + 86400));
        QCOMPARE(a.provider->serverError(), QString());
        if (heldAnswer) {
            QVERIFY(!runTask(std::move(*refused)));
            QVERIFY(!a.provider->isSyncing());
        }
        QCOMPARE(a.provider->serverError(), QString());
        // The new session's rounds go through (once the refused session's
        // round, or the one the new session starts by itself, has ended).
        QTRY_VERIFY(!a.provider->isSyncing());
        QVERIFY(a.sync());
        QCOMPARE(a.provider->serverError(), QString());
    }

    // The promise of the synchronisation: a change made here goes up at the
    // next round at the latest, and nothing the server answers erases it. For
    // every kind of record the upload carries, an edit committed while the
    // upload is on the wire, or after the answer arrived but before the merge,
    // survives the merge with its upload mark cleared and reaches the server
    // at the next round.
    void aLocalEditSurvivesTheMerge_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("inFlight"); // else between the answer and the merge
        const QStringList kinds {u"order"_s, u"order line"_s, u"order split"_s, u"invoice"_s,
            u"invoice line"_s, u"customer"_s, u"customer address"_s, u"staff"_s, u"cash shift"_s,
            u"waiter shift"_s, u"reservation"_s, u"cash movement"_s, u"fiscal id"_s};
        for (const QString &kind : kinds) {
            QTest::newRow(qPrintable(kind + u", upload on the wire"_s)) << kind << true;
            QTest::newRow(qPrintable(kind + u", before the merge"_s)) << kind << false;
        }
    }

    void aLocalEditSurvivesTheMerge()
    {
        QFETCH(QString, kind);
        QFETCH(bool, inFlight);
        Terminal a(u"dev-a"_s);
        a.start();
        const LocalEdit edit = localEdit(kind, server());
        edit.create();
        const QVariant before = edit.localValue();
        QVERIFY(before.isValid() && before != edit.edited);

        if (inFlight) {
            QVERIFY(syncWithWriteInFlight(a, [&] { runTask(applyEdit(edit.statements)); }));
        } else {
            bool once = true;
            a.provider->setBeforeMergeHook([&once, &edit]() -> QCoro::Task<> {
                if (std::exchange(once, false)) {
                    auto editing = applyEdit(edit.statements);
                    co_await std::move(editing);
                }
            });
            QVERIFY(a.sync());
            QVERIFY(!once);
        }
        // The server has the old version; here the edit stays, still to upload.
        QCOMPARE(edit.serverValue(), before);
        QCOMPARE(edit.localValue(), edit.edited);
        QCOMPARE(edit.localMark(), 0);

        a.provider->setBeforeMergeHook({});
        QVERIFY(a.sync());
        QCOMPARE(edit.serverValue(), edit.edited);
    }

    // A merge that fails at any step leaves the database exactly as it was
    // before the answer (the open cash shift is still there), and the next
    // round completes.
    void aFailedMergeChangesNothing_data()
    {
        QTest::addColumn<QString>("step");
        for (const QString &step : OrdersMerge::steps())
            QTest::newRow(qPrintable(step)) << step;
    }

    void aFailedMergeChangesNothing()
    {
        QFETCH(QString, step);
        Terminal a(u"dev-a"_s);
        a.start();
        QString shiftLid;
        for (const QString &kind :
            {u"cash shift"_s, u"order line"_s, u"invoice line"_s, u"customer"_s, u"customer address"_s,
                u"staff"_s, u"waiter shift"_s, u"reservation"_s, u"cash movement"_s}) {
            localEdit(kind, server()).create();
        }
        shiftLid = rows(u"pos_cash_shift"_s).first().value(u"lid"_s).toString();
        const QMap<QString, QList<Row>> before = snapshot();

        a.provider->setMergeStepHook([step](const QString &now) {
            if (now == step)
                throw std::runtime_error("disk full");
        });
        QVERIFY(!a.sync());
        QCOMPARE(a.provider->syncError(), u"disk full"_s);
        QVERIFY(!a.provider->isSyncing());
        const QMap<QString, QList<Row>> after = snapshot();
        QCOMPARE(after.keys(), before.keys());
        for (const QString &table : before.keys())
            QVERIFY2(after.value(table) == before.value(table), qPrintable(table));

        a.provider->setMergeStepHook({});
        QVERIFY(a.sync());
        QVERIFY(a.provider->syncError().isEmpty());
        const QList<Row> shift = rows(u"pos_cash_shift"_s, u"lid = ?"_s, {shiftLid});
        QCOMPARE(shift.size(), 1);
        QCOMPARE(shift.first().value(u"is_open"_s).toLongLong(), 1);
        QVERIFY(shift.first().value(u"sync_date"_s).toLongLong() > 0);
        QVERIFY(rows(u"pos_order"_s, u"sync_date = 0"_s).isEmpty());
    }

    // Two terminals alive at once, each with its own database and mark,
    // taking turns: lines added and removed on one reach the other, and both
    // end on the last upload of an order's comment both edited.
    void twoTerminalsConverge()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        const QString orderId = insertOrder(2, 0, false);
        QVERIFY(a.sync());
        const QList<Row> firstLines = rows(u"pos_order_item"_s, u"order_id = ?"_s, {orderId});
        const QString removed = firstLines.at(0).value(u"local_id"_s).toString();
        const QString stays = firstLines.at(1).value(u"local_id"_s).toString();

        DB::close();
        Terminal b(u"dev-b"_s);
        b.start();
        QCOMPARE(localIds(orderId), (QSet<QString> {removed, stays}));

        // A: one line added, one removed.
        use(a);
        const QString added = newTimeUuid();
        runTask(DB::insert(u"pos_order_item"_s, lineOf(orderId, added).toJsonDB()));
        runTask(DB::rawDelete(u"DELETE FROM pos_order_item WHERE local_id = ?"_s, {removed}));
        runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = 0 WHERE id = ?"_s, {orderId}));
        QVERIFY(a.sync());
        use(b);
        QVERIFY(b.sync());
        QCOMPARE(localIds(orderId), (QSet<QString> {stays, added}));

        // Both edit the comment; A uploads first, B last.
        use(a);
        editComment(orderId, u"from A"_s);
        use(b);
        editComment(orderId, u"from B"_s);
        use(a);
        QVERIFY(a.sync());
        use(b);
        QVERIFY(b.sync());
        use(a);
        QVERIFY(a.sync());
        QCOMPARE(comment(orderId), u"from B"_s);
        QCOMPARE(localIds(orderId), (QSet<QString> {stays, added}));
        use(b);
        QVERIFY(b.sync());
        QCOMPARE(comment(orderId), u"from B"_s);
        QCOMPARE(localIds(orderId), (QSet<QString> {stays, added}));
        QCOMPARE(server().record(kSyncRestaurant, u"orders"_s, orderId)->value(u"comment"_s).toString(),
            u"from B"_s);
    }

    // Two tills on one order with edit locks on (the restaurant waits five
    // minutes): A has it open and B is locked out. A leaves the order and
    // stays on the lists while its rounds run every 15 seconds for ten
    // minutes; B asks again each minute, as its countdown does, takes the
    // order over once A's lock has run out and edits it every minute. A asks
    // nothing about the lock of the order it left, so B keeps it: the server
    // holds B's lock, A gets B's edits, and opened again on A the order is
    // locked there.
    void aTillThatLeftAnOrderLetsTheOtherTakeItOver()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        const QString orderId = insertOrder(1, 0, false);
        QVERIFY(a.sync());
        OrderProvider engineA(a.clock);
        engineA.setSession(a.session);
        runTask(engineA.getOrder(orderId, RestaurantIntegration::menuOrder, true));
        QVERIFY(engineA.order());
        QCOMPARE(engineA.waitLockTime(), qint64(5));
        QVERIFY(runTask(engineA.loadOrderLock(true, u"open"_s, orderId)));
        QVERIFY(!engineA.locked());
        QCOMPARE(lockHolder(orderId), u"dev-a"_s);
        drainLoads();

        DB::close();
        Terminal b(u"dev-b"_s);
        b.clock.set(a.clock.now());
        b.start();
        if (rows(u"pos_order"_s, u"id = ?"_s, {orderId}).isEmpty())
            QVERIFY(b.sync());
        OrderProvider engineB(b.clock);
        engineB.setSession(b.session);
        runTask(engineB.getOrder(orderId, RestaurantIntegration::menuOrder, true));
        QVERIFY(engineB.order());
        QVERIFY(engineB.locked());
        drainLoads();

        // A leaves the order.
        use(a);
        runTask(engineA.clearOrderLock());
        QCOMPARE(lockHolder(orderId), QString());
        QVERIFY(!engineA.orderLock());
        const qsizetype askedByA = lockRequestsOf(u"dev-a"_s, orderId);

        QString lastEdit;
        for (int round = 1; round <= 40; ++round) {
            a.clock.advanceSecs(15);
            b.clock.advanceSecs(15);
            _hosts->balancer().state().restaurants().moveLockClock(15);
            QVERIFY(a.sync());
            engineA.setLastSync(a.provider->lastSync());
            QTRY_VERIFY(!engineA.loading());
            drainLoads();
            if (round % 4 != 0)
                continue;
            use(b);
            runTask(engineB.checkIsLocked());
            if (!engineB.locked()) {
                lastEdit = u"B, minute %1"_s.arg(round / 4);
                QCOMPARE(runTask(engineB.updateOrderComment(orderId, lastEdit)), 1);
                QTRY_COMPARE(lockHolder(orderId), u"dev-b"_s);
            }
            drainLoads();
            use(a);
        }
        // A's rounds read the order it left without asking for its lock.
        QCOMPARE(lockRequestsOf(u"dev-a"_s, orderId), askedByA);
        QVERIFY(engineA.order());
        QVERIFY(!engineA.orderLock());
        // B took over within the first minutes and kept the order.
        QVERIFY(lastEdit.endsWith(u"minute 10"_s));
        QCOMPARE(lockHolder(orderId), u"dev-b"_s);
        use(b);
        QVERIFY(!engineB.locked());
        QCOMPARE(engineB.orderLock()->deviceId, u"dev-b"_s);
        QVERIFY(b.sync());
        QCOMPARE(
            server().record(kSyncRestaurant, u"orders"_s, orderId)->value(u"comment"_s).toString(), lastEdit);

        // A opens the order again: B's edits are there, and B holds it.
        use(a);
        QVERIFY(a.sync());
        QCOMPARE(comment(orderId), lastEdit);
        runTask(engineA.getOrder(orderId, RestaurantIntegration::menuOrder, true));
        QVERIFY(!engineA.orderLeft());
        QVERIFY(engineA.locked());
        QCOMPARE(
            refusal([&] { runTask(engineA.updateOrderComment(orderId, u"from A"_s)); }), u"order_locked"_s);
        QCOMPARE(lockHolder(orderId), u"dev-b"_s);
        drainLoads();
    }

    // A pick-up order's four soups go to the kitchen on till A, whose ticket
    // then waits in its queue; till B takes the order over and a guest pays
    // one soup, which cuts the line in two there. A's ticket prints the soups
    // once. Its print mark reaches B's part through the merge (B alone knows
    // the part was cut from the line), also when B started again in between:
    // on both tills and on the server every soup is printed and nothing
    // counts as unprinted, and a ticket of the order's lines not yet printed
    // prints nothing on B's kitchen printer.
    void aLineCutOnAnotherTillIsPrintedWithItsTicket_data()
    {
        QTest::addColumn<bool>("restartB");
        QTest::newRow("B keeps running") << false;
        QTest::newRow("B starts again between the cut and the print") << true;
    }
    void aLineCutOnAnotherTillIsPrintedWithItsTicket()
    {
        QFETCH(bool, restartB);
        Terminal a(u"dev-a"_s);
        a.start();
        PosOrder order(newTimeUuid());
        order.restaurantId = kSyncRestaurant;
        order.orderType = 1;
        order.code = u"P-7"_s;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        PosOrderItem soups = lineOf(order.id, newTimeUuid());
        soups.name = u"Zuppa"_s;
        soups.quantity = 4;
        soups.prepareQtyParts();
        runTask(DB::insert(u"pos_order_item"_s, soups.toJsonDB()));
        QVERIFY(a.sync());
        OrderProvider engineA(a.clock);
        engineA.setSession(a.session);
        runTask(engineA.getOrder(order.id, RestaurantIntegration::menuOrder, true));
        const auto sent = runTask(engineA.dispatchToKitchen({{soups.localId, 1}}, {}, false, true));
        QVERIFY(sent && sent->size() == 1);
        const PosOrder ticketOrder = *engineA.order();
        // A leaves the order once its lock has come back.
        QTRY_COMPARE(lockHolder(order.id), u"dev-a"_s);
        runTask(engineA.clearOrderLock());
        QVERIFY(a.sync());
        TillPrinting printingA(a, engineA);
        drainLoads();

        DB::close();
        Terminal b(u"dev-b"_s);
        b.clock.set(a.clock.now());
        b.start();
        if (rows(u"pos_order"_s, u"id = ?"_s, {order.id}).isEmpty())
            QVERIFY(b.sync());
        OrderProvider engineB(b.clock);
        engineB.setSession(b.session);
        runTask(engineB.getOrder(order.id, RestaurantIntegration::menuOrder, true));
        QCOMPARE(engineB.items().size(), 1);
        QVERIFY(engineB.items().first().sentToPrint);
        const QString key = itemIdToString(engineB.items().first().getItemId());
        const QString draftId = runTask(engineB.partPaymentInvoice({key + u"_0"_s}));
        PaymentMethodAmounts cash;
        cash.add(PosPaymentMethod::cash, soups.price);
        QCOMPARE(runTask(engineB.payOrder(cash, std::nullopt, draftId, {}, 0, 0, {})), OrderStatus::isNew);
        QCOMPARE(engineB.items().size(), 2);
        QTRY_COMPARE(lockHolder(order.id), u"dev-b"_s);
        runTask(engineB.clearOrderLock());
        QVERIFY(b.sync());
        if (restartB) {
            b.restart();
            QSignalSpy released(b.provider->printQueue(), &PrintTaskQueue::lostTicketsReleased);
            QVERIFY(released.count() == 1 || released.wait());
        }
        TillPrinting printingB(b, engineB);
        drainLoads();

        // A takes in B's cut, then its ticket prints: the soups once.
        use(a);
        QVERIFY(a.sync());
        printingA.print(a, ticketOrder, *sent);
        QCOMPARE(printingA.printer.documentCount(), 1);
        QCOMPARE(printingA.printer.documents().first().count("Zuppa"), 1);
        QVERIFY(printingA.view.messages.isEmpty());
        QVERIFY(a.sync());

        // B takes in the mark and passes it to its part; A takes that in.
        use(b);
        QVERIFY(b.sync());
        QVERIFY(b.sync());
        use(a);
        QVERIFY(a.sync());

        // The stored soups of this till's database: one paid, three not,
        // both printed (whatever this till noted of their ticket).
        const auto printedHere = [&order] {
            QStringList out;
            for (const Row &line : rows(u"pos_order_item"_s, u"order_id = ?"_s, {order.id}))
                out.append(line.value(u"quantity"_s).toString() + u" printed "_s
                    + line.value(u"printed"_s).toString());
            out.sort();
            return out;
        };
        const QStringList bothPrinted {u"1 printed 1"_s, u"3 printed 1"_s};
        // What the server holds: both lines, printed.
        const QList<QJsonObject> onServer = server().records(kSyncRestaurant, u"order_items"_s,
            [&order](const QJsonObject &line) { return line.value(u"order_id"_s).toString() == order.id; });
        QCOMPARE(onServer.size(), 2);
        for (const QJsonObject &line : onServer)
            QCOMPARE(line.value(u"printed"_s).toVariant().toInt(), 1);
        QCOMPARE(printedHere(), bothPrinted);
        runTask(engineA.getOrder(order.id, RestaurantIntegration::menuOrder, true));
        QCOMPARE(engineA.order()->unprocessed, 0);
        drainLoads();

        use(b);
        QCOMPARE(printedHere(), bothPrinted);
        runTask(engineB.getOrder(order.id, RestaurantIntegration::menuOrder, true));
        QCOMPARE(engineB.order()->unprocessed, 0);
        printingB.print(b, *engineB.order(), engineB.items());
        QCOMPARE(printingB.printer.documentCount(), 0);
        QVERIFY(printingB.view.messages.isEmpty());
        drainLoads();
    }

    // Till A edits an order and goes away with its edits unsent; its edit
    // lock runs out and till B adds a dessert; A comes back. The server keeps
    // only the lines an upload carries, so A takes the server's current
    // order in before its upload: every edit of both ends on the server and
    // on both tills (A's changed quantity, added and removed line; B's
    // dessert), whichever way A was away, and also when A has the order open
    // on its screen and adds a line to it while its answers are in flight.
    void aReturningTillKeepsWhatAnotherTillAdded_data()
    {
        QTest::addColumn<QString>("away");
        QTest::addColumn<int>("savedAtMerge"); // open and saved here during that merge's wait, or 0
        QTest::newRow("its round failed") << u"failed"_s << 0;
        QTest::newRow("offline") << u"offline"_s << 0;
        QTest::newRow("restarted") << u"restarted"_s << 0;
        QTest::newRow("its round failed, open here and saved during the catch-up") << u"failed"_s << 1;
        QTest::newRow("offline, open here and saved during the catch-up") << u"offline"_s << 1;
        QTest::newRow("its round failed, open here and saved during the upload") << u"failed"_s << 2;
    }
    void aReturningTillKeepsWhatAnotherTillAdded()
    {
        QFETCH(QString, away);
        QFETCH(int, savedAtMerge);
        const auto lineMadeAt = [](const QString &orderId, const QDateTime &at) {
            PosOrderItem line = lineOf(orderId, newTimeUuid());
            line.created = at.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
            runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
            return line.localId;
        };
        const QDateTime earlier = QDateTime::currentDateTime().addSecs(-600);
        Terminal a(u"dev-a"_s);
        a.start();
        PosOrder order(newTimeUuid());
        order.restaurantId = kSyncRestaurant;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        const QString changed = lineMadeAt(order.id, earlier);
        const QString removed = lineMadeAt(order.id, earlier);
        QVERIFY(a.sync());

        DB::close();
        Terminal b(u"dev-b"_s);
        b.start();
        QCOMPARE(localIds(order.id), (QSet<QString> {changed, removed}));

        // A, away: its edits stay here.
        use(a);
        runTask(DB::rawUpdate(u"UPDATE pos_order_item SET quantity = 3 WHERE local_id = ?"_s, {changed}));
        runTask(DB::rawDelete(u"DELETE FROM pos_order_item WHERE local_id = ?"_s, {removed}));
        const QString added = lineMadeAt(order.id, QDateTime::currentDateTime());
        editComment(order.id, u"from A"_s);
        if (away == u"offline") {
            Network::setHostResolver(
                [](QString) -> QCoro::Task<QList<QHostAddress>> { co_return QList<QHostAddress> {}; });
            QVERIFY(!a.sync());
            Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
                co_return QList<QHostAddress> {QHostAddress::LocalHost};
            });
        } else {
            _hosts->balancer().setFault(kOrdersPath, standin::Fault::answer(503, "away").once());
            QVERIFY(!a.sync());
        }

        // B, after the lock ran out: a dessert.
        use(b);
        const QString dessert = lineMadeAt(order.id, QDateTime::currentDateTime().addSecs(60));
        runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = 0 WHERE id = ?"_s, {order.id}));
        QVERIFY(b.sync());

        // A comes back.
        use(a);
        QSet<QString> all {changed, added, dessert};
        if (savedAtMerge > 0) {
            PosOrderItem late = lineOf(order.id, newTimeUuid());
            late.created = QDateTime::currentDateTime().addSecs(120).toString(u"yyyy-MM-dd HH:mm:ss"_s);
            all.insert(late.localId);
            saveWhileOpen(a, savedAtMerge, order.id,
                [late](DbConnection &db) { db.insert(u"pos_order_item"_s, late.toJsonDB()); });
        }
        if (away == u"restarted") {
            a.restart();
            a.start();
        } else {
            QVERIFY(a.sync());
        }
        if (savedAtMerge > 0) {
            // A line saved while the upload was on the wire goes at the next round.
            a.provider->setBeforeMergeHook({});
            QVERIFY(a.sync());
        }
        QCOMPARE(localIds(order.id), all);
        const auto onServer = [this, &order] {
            QSet<QString> ids;
            for (const QJsonObject &line :
                server().records(kSyncRestaurant, u"order_items"_s,
                    [&order](const QJsonObject &l) { return l.value(u"order_id"_s).toString() == order.id; }))
                ids.insert(line.value(u"local_id"_s).toString());
            return ids;
        };
        QCOMPARE(onServer(), all);
        QCOMPARE(
            server().record(kSyncRestaurant, u"order_items"_s, changed)->value(u"quantity"_s).toInt(), 3);
        QCOMPARE(comment(order.id), u"from A"_s);

        use(b);
        QVERIFY(b.sync());
        QCOMPARE(localIds(order.id), all);
        QCOMPARE(column(u"pos_order_item"_s, u"local_id"_s, changed, u"quantity"_s).toInt(), 3);
        QCOMPARE(comment(order.id), u"from A"_s);
        QCOMPARE(onServer(), all);
    }

    // Another till takes a payment of an order, or splits its bill, while
    // this till holds the order back from the merge (being edited, or changed
    // here since the round's upload was read). The answer's invoice and
    // splits join the order here all the same: this till shows what was
    // paid, and its next upload, which carries the order with every split
    // stored here, leaves the other till's records on the server and on the
    // other till.
    void anotherTillsPaymentAndSplitJoinAnOrderKeptHere_data()
    {
        QTest::addColumn<QString>("kept"); // empty: stored as the answer brings it
        QTest::addColumn<bool>("payment");
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("anotherOrder"); // listed first in the answer, with its own invoice and splits
        for (const QString &kept : {u"being edited"_s, u"changed here"_s, QString()}) {
            const QString name = kept.isEmpty() ? u"unchanged"_s : kept;
            QTest::newRow(qPrintable(name + u", payment"_s)) << kept << true << false << false;
            QTest::newRow(qPrintable(name + u", split"_s)) << kept << false << true << false;
            QTest::newRow(qPrintable(name + u", both"_s)) << kept << true << true << false;
        }
        QTest::newRow("being edited, both, another order's first")
            << u"being edited"_s << true << true << true;
        QTest::newRow("changed here, both, another order's first")
            << u"changed here"_s << true << true << true;
    }
    void anotherTillsPaymentAndSplitJoinAnOrderKeptHere()
    {
        QFETCH(QString, kept);
        QFETCH(bool, payment);
        QFETCH(bool, split);
        QFETCH(bool, anotherOrder);
        Terminal a(u"dev-a"_s);
        a.start();
        const QString otherId = anotherOrder ? insertOrder(1, 0, false) : QString();
        const QString orderId = insertOrder(2, 0, false);
        QVERIFY(a.sync());
        DB::close();
        Terminal b(u"dev-b"_s);
        b.start();
        const auto recordOnB = [&](const QString &id, double amount) {
            if (payment) {
                PosInvoice invoice = PosInvoice::makeNew(
                    kSyncRestaurant, u"t1"_s, id, u"u-owner"_s, 1, u"2024-05-01 10:30:00"_s);
                invoice.amount = amount;
                invoice.paymentMethod = PosPaymentMethod::cash;
                invoice.status = InvoiceStatus::paid;
                runTask(DB::insert(u"pos_invoice"_s, invoice.toJsonDB()));
                PosInvoiceItem item;
                item.localId = newTimeUuid();
                item.invoiceId = invoice.id;
                runTask(DB::insert(u"pos_invoice_item"_s, item.toJsonDB()));
            }
            if (split) {
                for (int person = 1; person <= 2; ++person) {
                    PosOrderSplit s;
                    s.localId = newTimeUuid();
                    s.orderId = id;
                    s.restaurantId = kSyncRestaurant;
                    s.person = person;
                    runTask(DB::insert(u"pos_order_split"_s, s.toJsonDB()));
                }
            }
            runTask(DB::rawUpdate(
                u"UPDATE pos_order SET split_person = ?, sync_date = 0 WHERE id = ?"_s, {split ? 2 : 0, id}));
        };
        if (anotherOrder)
            recordOnB(otherId, 2.5);
        recordOnB(orderId, 5);
        QVERIFY(b.sync());

        use(a);
        if (kept == u"being edited")
            QVERIFY(syncWithWriteInFlight(a, [&] { runTask(SyncProvider::skipOrder(orderId)); }));
        else if (kept == u"changed here")
            QVERIFY(syncWithWriteInFlight(a, [&] { editComment(orderId, u"here"_s); }));
        else
            QVERIFY(a.sync());

        // What each side holds of the order: its paid amount, its invoice
        // lines and its splits.
        const auto paid = [](const QString &id) {
            double sum = 0;
            for (const Row &invoice :
                rows(u"pos_invoice"_s, u"order_id = ? AND status = ?"_s, {id, enumCode(InvoiceStatus::paid)}))
                sum += invoice.value(u"amount"_s).toDouble();
            return sum;
        };
        const auto invoiceLines = [](const QString &id) {
            return rows(u"pos_invoice_item"_s,
                u"invoice_id IN (SELECT id FROM pos_invoice WHERE order_id = ?)"_s, {id})
                .size();
        };
        const auto splits = [](const QString &id) {
            return rows(u"pos_order_split"_s, u"order_id = ? AND is_deleted = 0"_s, {id}).size();
        };
        const auto onServer = [&](const QString &list, const QString &id) {
            return server()
                .records(kSyncRestaurant, list,
                    [&](const QJsonObject &r) {
                        return r.value(u"order_id"_s).toString() == id && !r.value(u"is_deleted"_s).toBool();
                    })
                .size();
        };
        const auto holdsAll = [&](const QString &id, double amount) {
            QCOMPARE(paid(id), payment ? amount : 0.0);
            QCOMPARE(invoiceLines(id), payment ? 1 : 0);
            QCOMPARE(splits(id), split ? 2 : 0);
        };
        holdsAll(orderId, 5);
        if (anotherOrder)
            holdsAll(otherId, 2.5);

        // This till saves the order, and its next round carries it.
        editComment(orderId, u"saved"_s);
        QVERIFY(a.sync());
        holdsAll(orderId, 5);
        QCOMPARE(onServer(u"order_splits"_s, orderId), split ? 2 : 0);
        QCOMPARE(onServer(u"invoices"_s, orderId), payment ? 1 : 0);
        QCOMPARE(server().record(kSyncRestaurant, u"orders"_s, orderId)->value(u"comment"_s).toString(),
            u"saved"_s);
        use(b);
        QVERIFY(b.sync());
        QCOMPARE(comment(orderId), u"saved"_s);
        holdsAll(orderId, 5);
        if (anotherOrder)
            holdsAll(otherId, 2.5);
    }

    // Till B takes the whole 5.00 of an order in cash while another terminal
    // that has not received the payment yet changes the order: the kitchen
    // display moves its dish on, or till A changes its comment or its guest
    // count, either before its next round (its upload then carries the open
    // status it holds, and the server keeps it for a moment), while its
    // round's answer is in flight, or while its rounds fail. After a few
    // rounds the order is paid on the server and on every terminal, with
    // the change kept everywhere, and B's cash-shift report counts it. A
    // line added, or a payment refunded, on the other till still opens it.
    void anotherTerminalsChangeNeverUndoesAPayment_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>(
            "cancelled"); // B also cancels the receipt, seen by the other terminal only later
        QTest::addColumn<int>("ends"); // the order's status at the end
        const QString before = u"before its next round"_s;
        const QString inFlight = u"while its round's answer is in flight"_s;
        const QString failing = u"while its rounds fail"_s;
        const int paid = enumCode(OrderStatus::paid);
        const int open = enumCode(OrderStatus::isNew);
        for (const QString &change :
            {u"the kitchen display moves the dish on"_s, u"till A's comment"_s, u"till A's guest count"_s}) {
            for (const QString &when : {before, inFlight, failing})
                QTest::newRow(qPrintable(change + u", "_s + when)) << change << when << false << paid;
            QTest::newRow(qPrintable(change + u", the receipt cancelled, "_s + before))
                << change << before << true << enumCode(OrderStatus::canceled);
        }
        QTest::newRow("till A's new line, before its next round")
            << u"till A's new line"_s << before << false << open;
        QTest::newRow("till A's new line, while its round's answer is in flight")
            << u"till A's new line"_s << inFlight << false << open;
        QTest::newRow("till A's refund, before its next round")
            << u"till A's refund"_s << before << false << open;
    }
    void anotherTerminalsChangeNeverUndoesAPayment()
    {
        QFETCH(QString, change);
        QFETCH(QString, when);
        QFETCH(bool, cancelled);
        QFETCH(int, ends);
        const bool paid = ends == enumCode(OrderStatus::paid);
        const QString kitchenChange = u"the kitchen display moves the dish on"_s;

        Terminal a(u"dev-a"_s);
        a.start();
        PosOrder order(newTimeUuid());
        order.restaurantId = kSyncRestaurant;
        order.tableId = u"t1"_s;
        order.code = u"A-1"_s;
        order.comment = u"first"_s;
        order.guestCount = 2;
        order.statusKitchen = OrderStatusKitchen::processing;
        order.created = u"2024-05-01 13:00:00"_s;
        order.updated = order.created;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        PosOrderItem dish = lineOf(order.id, newTimeUuid());
        dish.price = 5;
        dish.statusKitchen = OrderItemStatusKitchen::isNew;
        dish.kitchenFeed = 1;
        dish.kitchenStartDate = order.created;
        dish.created = order.created;
        runTask(DB::insert(u"pos_order_item"_s, dish.toJsonDB()));
        QVERIFY(a.sync());
        DB::close();
        Terminal b(u"dev-b"_s);
        b.start();
        DB::close();
        Terminal k(u"dev-k"_s, kNoTimerMs, Role::kitchen);
        k.start();
        QCOMPARE(localIds(order.id), QSet<QString> {dish.localId});

        // B takes the whole 5.00 in cash, as its payment writes it.
        use(b);
        PosInvoice cash = PosInvoice::makeNew(
            kSyncRestaurant, u"t1"_s, order.id, u"u-owner"_s, 1, u"2024-05-01 13:30:00"_s);
        cash.amount = 5;
        cash.paymentMethod = PosPaymentMethod::cash;
        cash.status = InvoiceStatus::paid;
        runTask(DB::insert(u"pos_invoice"_s, cash.toJsonDB()));
        runTask(DB::rawUpdate(u"UPDATE pos_order SET status = ?, payment_method = ?, invoice_number = ?, "
                              u"updated = ?, sync_date = 0 WHERE id = ?"_s,
            {enumCode(OrderStatus::paid), enumCode(PosPaymentMethod::cash), u"B-00000001"_s,
                u"2024-05-01 13:30:00"_s, order.id}));
        ReportStore reports(StoreContext([&b] { return std::optional<PosSession>(b.session); }, b.clock),
            [] { return ReportStore::Cache {}; });
        PosCashShift shift(u"shift-b"_s);
        shift.startDate = u"2024-05-01 08:00:00"_s;
        const auto reportOfB = [&] {
            const std::optional<CashShiftReport> report = runTask(reports.getCashShiftReport(shift));
            return report ? std::pair {report->clients, qRound64(report->total * 100)}
                          : std::pair {qint64(-1), qint64(-1)};
        };
        QCOMPARE(reportOfB(), (std::pair {qint64(1), qint64(500)}));
        QVERIFY(b.sync());

        // The other terminal's change, as it writes it.
        Terminal &other = change == kitchenChange ? k : a;
        use(other);
        if (change == u"till A's refund"_s || cancelled) {
            QVERIFY(other.sync()); // it holds the payment
            QCOMPARE(
                column(u"pos_order"_s, u"id"_s, order.id, u"status"_s).toInt(), enumCode(OrderStatus::paid));
        }
        if (cancelled) {
            // B cancels the receipt, as its receipt history writes it.
            use(b);
            runTask(DB::rawUpdate(u"UPDATE pos_invoice SET status = ?, sync_date = 0 WHERE order_id = ?"_s,
                {enumCode(InvoiceStatus::removed), order.id}));
            runTask(DB::rawUpdate(u"UPDATE pos_order SET status = ?, sync_date = 0 WHERE id = ?"_s,
                {enumCode(OrderStatus::canceled), order.id}));
            QVERIFY(b.sync());
            use(other);
        }
        const QString newLine = newTimeUuid();
        const auto write = [&] {
            const QString at = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
            if (change == kitchenChange) {
                KitchenProvider display(k.clock, nullptr);
                display.setSession(k.session);
                const PosOrderItem line = PosOrderItem::fromJsonDB(
                    rows(u"pos_order_item"_s, u"local_id = ?"_s, {dish.localId}).first());
                QVERIFY(runTask(display.changeStatus(line, OrderItemStatusKitchen::processing, 0, false)));
                return;
            }
            runTask(SyncProvider::skipOrder(order.id));
            if (change == u"till A's comment"_s) {
                runTask(DB::rawUpdate(
                    u"UPDATE pos_order SET comment = ?, updated = ?, sync_date = 0 WHERE id = ?"_s,
                    {u"by the window"_s, at, order.id}));
            } else if (change == u"till A's guest count"_s) {
                runTask(DB::rawUpdate(
                    u"UPDATE pos_order SET guest_count = ?, updated = ?, sync_date = 0 WHERE id = ?"_s,
                    {4, at, order.id}));
            } else if (change == u"till A's new line"_s) {
                PosOrderItem dessert = lineOf(order.id, newLine);
                dessert.price = 3;
                dessert.created = at;
                runTask(DB::insert(u"pos_order_item"_s, dessert.toJsonDB()));
                runTask(DB::rawUpdate(
                    u"UPDATE pos_order SET updated = ?, sync_date = 0 WHERE id = ?"_s, {at, order.id}));
            } else {
                runTask(DB::rawUpdate(
                    u"UPDATE pos_invoice SET status = ?, updated = ?, sync_date = 0 WHERE order_id = ?"_s,
                    {enumCode(InvoiceStatus::removed), at, order.id}));
                runTask(DB::rawUpdate(
                    u"UPDATE pos_order SET status = ?, updated = ?, sync_date = 0 WHERE id = ?"_s,
                    {enumCode(OrderStatus::isNew), at, order.id}));
            }
        };
        if (when == u"while its round's answer is in flight"_s) {
            QVERIFY(syncWithWriteInFlight(other, write));
        } else {
            write();
            if (when == u"while its rounds fail"_s) {
                standin::Fault away = standin::Fault::answer(503, "away");
                away.times = 2;
                _hosts->balancer().setFault(kOrdersPath, away);
                QVERIFY(!other.sync());
                use(b);
                QVERIFY(!b.sync());
                use(other);
            }
            QVERIFY(other.sync());
        }

        // Two rounds of every terminal.
        for (int round = 0; round < 2; ++round) {
            for (Terminal *terminal : {&b, &a, &k}) {
                use(*terminal);
                QVERIFY(terminal->sync());
            }
        }

        const OrderStatus status = OrderStatus(ends);
        const std::optional<QJsonObject> onServer = server().record(kSyncRestaurant, u"orders"_s, order.id);
        QVERIFY(onServer);
        QCOMPARE(onServer->value(u"status"_s).toInt(), enumCode(status));
        const QString comment = change == u"till A's comment"_s ? u"by the window"_s : u"first"_s;
        const int guests = change == u"till A's guest count"_s ? 4 : 2;
        const int kitchen = enumCode(
            change == kitchenChange ? OrderItemStatusKitchen::processing : OrderItemStatusKitchen::isNew);
        QCOMPARE(onServer->value(u"comment"_s).toString(), comment);
        QCOMPARE(onServer->value(u"guest_count"_s).toInt(), guests);
        QCOMPARE(server()
                     .record(kSyncRestaurant, u"order_items"_s, dish.localId)
                     ->value(u"status_kitchen"_s)
                     .toInt(),
            kitchen);
        const bool refunded = change == u"till A's refund"_s || cancelled;
        const double received = refunded ? 0.0 : 5.0;
        for (Terminal *terminal : {&a, &b, &k}) {
            use(*terminal);
            const QString who = terminal->session.deviceId;
            const Row stored = rows(u"pos_order"_s, u"id = ?"_s, {order.id}).value(0);
            QVERIFY2(stored.value(u"status"_s).toInt() == enumCode(status), qPrintable(who));
            QVERIFY2(stored.value(u"comment"_s).toString() == comment, qPrintable(who));
            QVERIFY2(stored.value(u"guest_count"_s).toInt() == guests, qPrintable(who));
            QVERIFY2(column(u"pos_order_item"_s, u"local_id"_s, dish.localId, u"status_kitchen"_s).toInt()
                    == kitchen,
                qPrintable(who));
            QVERIFY2(
                localIds(order.id).contains(newLine) == (change == u"till A's new line"_s), qPrintable(who));
            double paidHere = 0;
            for (const Row &invoice : rows(u"pos_invoice"_s, u"order_id = ? AND status = ?"_s,
                     {order.id, enumCode(InvoiceStatus::paid)}))
                paidHere += invoice.value(u"amount"_s).toDouble();
            QVERIFY2(qFuzzyCompare(1 + paidHere, 1 + received), qPrintable(who));
            if (paid)
                QVERIFY2(stored.value(u"invoice_number"_s).toString() == u"B-00000001"_s, qPrintable(who));
        }
        use(b);
        const std::pair<qint64, qint64> reported
            = paid ? std::pair {qint64(1), qint64(500)} : std::pair {qint64(0), qint64(0)};
        QCOMPARE(reportOfB(), reported);
    }

    // Till A has the order open, and its engine saves a change of it while
    // its round's answer brings till B's payment of the whole order: the
    // engine then shows the order paid with A's change, and A's next upload
    // leaves it paid on the server and on B.
    void anOrderOpenHereTakesAnotherTillsPayment_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("comment") << u"comment"_s;
        QTest::newRow("guest count") << u"guest count"_s;
    }
    void anOrderOpenHereTakesAnotherTillsPayment()
    {
        QFETCH(QString, change);
        Terminal a(u"dev-a"_s);
        a.start();
        const QString orderId = insertOrder(1, 0, false);
        QVERIFY(a.sync());
        OrderProvider engineA(a.clock);
        engineA.setSession(a.session);
        runTask(engineA.getOrder(orderId, RestaurantIntegration::menuOrder, true));
        QVERIFY(engineA.order());
        drainLoads();

        DB::close();
        Terminal b(u"dev-b"_s);
        b.start();
        PosInvoice cash = PosInvoice::makeNew(
            kSyncRestaurant, u"t1"_s, orderId, u"u-owner"_s, 1, u"2024-05-01 10:30:00"_s);
        cash.amount = 2.5;
        cash.paymentMethod = PosPaymentMethod::cash;
        cash.status = InvoiceStatus::paid;
        runTask(DB::insert(u"pos_invoice"_s, cash.toJsonDB()));
        runTask(DB::rawUpdate(
            u"UPDATE pos_order SET status = ?, payment_method = ?, sync_date = 0 WHERE id = ?"_s,
            {enumCode(OrderStatus::paid), enumCode(PosPaymentMethod::cash), orderId}));
        QVERIFY(b.sync());

        use(a);
        const bool comment = change == u"comment"_s;
        QVERIFY(syncWithWriteInFlight(a, [&] {
            const int written = comment ? runTask(engineA.updateOrderComment(orderId, u"by the window"_s))
                                        : runTask(engineA.updateOrderGuestCount(orderId, 4));
            QCOMPARE(written, 1);
        }));
        engineA.setLastSync(a.provider->lastSync());
        QTRY_VERIFY(!engineA.loading());
        drainLoads();
        QVERIFY(engineA.order());
        QCOMPARE(engineA.order()->status, OrderStatus::paid);
        if (comment)
            QCOMPARE(engineA.order()->comment, u"by the window"_s);
        else
            QCOMPARE(engineA.order()->guestCount, qint64(4));
        QVERIFY(a.sync());

        const std::optional<QJsonObject> onServer = server().record(kSyncRestaurant, u"orders"_s, orderId);
        QVERIFY(onServer);
        QCOMPARE(onServer->value(u"status"_s).toInt(), enumCode(OrderStatus::paid));
        QCOMPARE(onServer->value(comment ? u"comment"_s : u"guest_count"_s).toVariant(),
            comment ? QVariant(u"by the window"_s) : QVariant(4));
        use(b);
        QVERIFY(b.sync());
        QCOMPARE(column(u"pos_order"_s, u"id"_s, orderId, u"status"_s).toInt(), enumCode(OrderStatus::paid));
        if (comment)
            QCOMPARE(column(u"pos_order"_s, u"id"_s, orderId, u"comment"_s).toString(), u"by the window"_s);
        else
            QCOMPARE(column(u"pos_order"_s, u"id"_s, orderId, u"guest_count"_s).toInt(), 4);
    }

    // The order engine here marks an order it is about to save while a
    // round's answer brings a line another till added to it; the save lands
    // after the merge. The line joins the order here, so the upload of that
    // save carries it and the server keeps it.
    void aSaveLandingAfterTheMergeKeepsAnotherTillsLine()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        const QString orderId = insertOrder(1, 0, false);
        QVERIFY(a.sync());
        DB::close();
        Terminal b(u"dev-b"_s);
        b.start();
        PosOrderItem dessert = lineOf(orderId, newTimeUuid());
        dessert.created = QDateTime::currentDateTime().addSecs(60).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        runTask(DB::insert(u"pos_order_item"_s, dessert.toJsonDB()));
        runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = 0 WHERE id = ?"_s, {orderId}));
        QVERIFY(b.sync());

        use(a);
        QVERIFY(syncWithWriteInFlight(a, [&] { runTask(SyncProvider::skipOrder(orderId)); }));
        editComment(orderId, u"saved"_s);
        QVERIFY(a.sync());
        QVERIFY(localIds(orderId).contains(dessert.localId));
        QVERIFY(server().record(kSyncRestaurant, u"order_items"_s, dessert.localId));
        QCOMPARE(server().record(kSyncRestaurant, u"orders"_s, orderId)->value(u"comment"_s).toString(),
            u"saved"_s);
        use(b);
        QVERIFY(b.sync());
        QVERIFY(localIds(orderId).contains(dessert.localId));
        QCOMPARE(comment(orderId), u"saved"_s);
    }

    // An order open here is marked while the answer to its upload is on the
    // way, and is stored as it went: its copy of the server's lines follows
    // that answer. When this till later changes the same line again while
    // away and another till touched only the order, the line is this till's
    // change alone: not kept twice, nobody told.
    void aLineChangedAgainHereIsNotKeptTwice()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        const QString orderId = insertOrder(0, 0, false);
        PosOrderItem line = lineOf(orderId, newTimeUuid());
        line.created = QDateTime::currentDateTime().addSecs(-600).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
        QVERIFY(a.sync());
        const DbHandle handle = runTask(DB::getDb());
        runTask(handle.transaction([orderId](DbConnection &db) { OrdersMerge::noteOpened(db, orderId); }));
        const auto setQuantity = [&](int quantity) {
            runTask(DB::rawUpdate(
                u"UPDATE pos_order_item SET quantity = ? WHERE local_id = ?"_s, {quantity, line.localId}));
            runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = 0 WHERE id = ?"_s, {orderId}));
        };
        setQuantity(3);
        QVERIFY(syncWithWriteInFlight(a, [&] { runTask(SyncProvider::skipOrder(orderId)); }));
        QVERIFY(column(u"pos_order"_s, u"id"_s, orderId, u"sync_date"_s).toLongLong() > 0);

        DB::close();
        Terminal b(u"dev-b"_s);
        b.start();
        editComment(orderId, u"from B"_s);
        QVERIFY(b.sync());

        use(a);
        setQuantity(4);
        _hosts->balancer().setFault(kOrdersPath, standin::Fault::answer(503, "away").once());
        QVERIFY(!a.sync());
        QVERIFY(a.sync());
        const QList<Row> lines = rows(u"pos_order_item"_s, u"order_id = ?"_s, {orderId});
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value(u"quantity"_s).toInt(), 4);
        QVERIFY(a.provider->twoTillLines().isEmpty());
        QCOMPARE(
            server().record(kSyncRestaurant, u"order_items"_s, line.localId)->value(u"quantity"_s).toInt(),
            4);
    }

    // Two tills change one line while they cannot see each other (an edit
    // lock ran out while A was away): A comes back, and neither edit is lost.
    // A line both changed stays twice, the other till's version in its place
    // and A's as a line of its own; A's staff are told until they have seen
    // it, also after a restart. A line's options go wherever the line goes,
    // so every version is priced as the till that made it priced it, and
    // nothing goes to the kitchen again. The same holds when A has the order
    // open on its screen and saves it while the catch-up's answer is in flight.
    void twoTillsChangeOneLine_data()
    {
        // "", "quantity 3", "quantity 2", "removed", "paid", "a comment", "paid and closed" (the order
        // paid in full at 5.00)
        QTest::addColumn<QString>("onA");
        // "quantity 2", "removed", "an extra", "no extra", "a line", "a line, the clock behind"
        QTest::addColumn<QString>("onB");
        // What the line is: alone, with an option with a price of its own
        // ("an extra"), or one of a product's two parts ("two parts").
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QList<int>>("quantities"); // of the order's lines, both tills and the server
        QTest::addColumn<QList<int>>("amounts"); // cents of each product line with its options
        QTest::addColumn<bool>("told");
        QTest::addColumn<bool>("open"); // and saved here during the catch-up
        QTest::newRow("both change it")
            << u"quantity 3"_s << u"quantity 2"_s << QString() << QList<int> {1, 2, 3}
            << QList<int> {250, 500, 750} << true << false;
        QTest::newRow("the same change on both")
            << u"quantity 2"_s << u"quantity 2"_s << QString() << QList<int> {1, 2} << QList<int> {250, 500}
            << false << false;
        QTest::newRow("only the other till changes it")
            << QString() << u"quantity 2"_s << QString() << QList<int> {1, 2} << QList<int> {250, 500}
            << false << false;
        QTest::newRow("only the other till removes it")
            << QString() << u"removed"_s << QString() << QList<int> {1} << QList<int> {250} << false << false;
        QTest::newRow("changed here, removed there")
            << u"quantity 3"_s << u"removed"_s << QString() << QList<int> {1, 3} << QList<int> {250, 750}
            << true << false;
        QTest::newRow("removed here, changed there")
            << u"removed"_s << u"quantity 2"_s << QString() << QList<int> {1, 2} << QList<int> {250, 500}
            << true << false;
        QTest::newRow("paid here, changed there")
            << u"paid"_s << u"quantity 2"_s << QString() << QList<int> {1, 1, 2} << QList<int> {250, 250, 500}
            << true << false;
        // The order owes the line added there and goes back among the open
        // orders, its payment kept; the staff are told of that line.
        QTest::newRow("paid and closed here, a line added there")
            << u"paid and closed"_s << u"a line"_s << QString() << QList<int> {1, 1, 1}
            << QList<int> {250, 250, 250} << true << false;
        QTest::newRow("paid and closed here, changed there")
            << u"paid and closed"_s << u"quantity 2"_s << QString() << QList<int> {1, 1, 2}
            << QList<int> {250, 250, 500} << true << false;
        QTest::newRow("the other till adds a line, its clock behind")
            << QString() << u"a line, the clock behind"_s << QString() << QList<int> {1, 1, 1}
            << QList<int> {250, 250, 250} << false << false;
        // The option is one per unit of its line at 1.50.
        QTest::newRow("only the other till adds an extra")
            << QString() << u"an extra"_s << QString() << QList<int> {1, 1, 1} << QList<int> {250, 400}
            << false << false;
        QTest::newRow("only the other till removes the extra")
            << QString() << u"no extra"_s << u"an extra"_s << QList<int> {1, 1} << QList<int> {250, 250}
            << false << false;
        QTest::newRow("an extra there, the quantity here")
            << u"quantity 3"_s << u"an extra"_s << QString() << QList<int> {1, 1, 1, 3}
            << QList<int> {250, 400, 750} << true << false;
        QTest::newRow("both change it, a product of two parts")
            << u"quantity 3"_s << u"quantity 2"_s << u"two parts"_s << QList<int> {1, 2, 2, 3, 3}
            << QList<int> {250, 700, 1050} << true << false;
        QTest::newRow("both change it, with an extra")
            << u"quantity 3"_s << u"quantity 2"_s << u"an extra"_s << QList<int> {1, 2, 2, 3, 3}
            << QList<int> {250, 800, 1200} << true << false;
        QTest::newRow("only the other till changes it, with an extra")
            << QString() << u"quantity 2"_s << u"an extra"_s << QList<int> {1, 2, 2} << QList<int> {250, 800}
            << false << false;
        QTest::newRow("only the other till removes it, with an extra")
            << QString() << u"removed"_s << u"an extra"_s << QList<int> {1} << QList<int> {250} << false
            << false;
        QTest::newRow("changed here, removed there, with an extra")
            << u"quantity 3"_s << u"removed"_s << u"an extra"_s << QList<int> {1, 3, 3}
            << QList<int> {250, 1200} << true << false;
        QTest::newRow("a comment here, removed there, with an extra")
            << u"a comment"_s << u"removed"_s << u"an extra"_s << QList<int> {1, 1, 1}
            << QList<int> {250, 400} << true << false;
        QTest::newRow("removed here, changed there, with an extra")
            << u"removed"_s << u"quantity 2"_s << u"an extra"_s << QList<int> {1, 2, 2}
            << QList<int> {250, 800} << true << false;
        QTest::newRow("paid here, changed there, with an extra")
            << u"paid"_s << u"quantity 2"_s << u"an extra"_s << QList<int> {1, 1, 1, 2, 2}
            << QList<int> {250, 400, 800} << true << false;
        QTest::newRow("both change it, open here")
            << u"quantity 3"_s << u"quantity 2"_s << QString() << QList<int> {1, 2, 3}
            << QList<int> {250, 500, 750} << true << true;
        QTest::newRow("only the other till changes it, open here")
            << QString() << u"quantity 2"_s << QString() << QList<int> {1, 2} << QList<int> {250, 500}
            << false << true;
        QTest::newRow("paid here, changed there, open here")
            << u"paid"_s << u"quantity 2"_s << QString() << QList<int> {1, 1, 2} << QList<int> {250, 250, 500}
            << true << true;
        QTest::newRow("paid and closed here, a line added there, open here")
            << u"paid and closed"_s << u"a line"_s << QString() << QList<int> {1, 1, 1}
            << QList<int> {250, 250, 250} << true << true;
    }
    void twoTillsChangeOneLine()
    {
        QFETCH(QString, onA);
        QFETCH(QString, onB);
        QFETCH(QString, shape);
        QFETCH(QList<int>, quantities);
        QFETCH(QList<int>, amounts);
        QFETCH(bool, told);
        QFETCH(bool, open);
        const QDateTime earlier = QDateTime::currentDateTime().addSecs(-600);
        Terminal a(u"dev-a"_s);
        a.start();
        PosOrder order(newTimeUuid());
        order.restaurantId = kSyncRestaurant;
        order.code = u"A-17"_s;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        // Every line goes to the kitchen as it is made.
        const auto lineMadeAt = [](PosOrderItem line, const QDateTime &at) {
            line.created = at.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
            line.printed = true;
            line.sentToPrint = true;
            runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
            return line.localId;
        };
        PosOrderItem first = lineOf(order.id, newTimeUuid());
        const QString product = shape == u"two parts" ? newTimeUuid() : QString();
        first.componentId = product;
        const QString both = lineMadeAt(first, earlier);
        lineMadeAt(lineOf(order.id, newTimeUuid()), earlier); // left alone by both
        QString secondPart;
        if (!product.isEmpty()) {
            PosOrderItem second(u"m2"_s, u"Bread"_s, 1, 1, 1);
            second.localId = newTimeUuid();
            second.orderId = order.id;
            second.restaurantId = kSyncRestaurant;
            second.componentId = product;
            secondPart = lineMadeAt(second, earlier);
        }
        // The option is one per unit of its line at 1.50.
        const auto addExtra = [&order, &both, &lineMadeAt](const QDateTime &at) {
            PosOrderItem option(u"m9"_s, u"Cheese"_s, 1.5, 1, 1);
            option.localId = newTimeUuid();
            option.localParentId = both;
            option.orderId = order.id;
            option.restaurantId = kSyncRestaurant;
            lineMadeAt(option, at);
        };
        if (shape == u"an extra")
            addExtra(earlier);
        QVERIFY(a.sync());
        DB::close();
        Terminal b(u"dev-b"_s);
        b.start();
        // As the order screen does: a line's options go with it, one per
        // unit of the line; a payment marks the line alone, a payment in full
        // every line, and closes the order.
        QString addedThere;
        const auto edit = [&order, &both, &addExtra, &lineMadeAt, earlier, &product, &addedThere](
                              const QString &how) {
            const QString itsLines = u" WHERE local_id = ? OR local_parent_id = ? OR component_id = ?"_s;
            const QString parts = product.isEmpty() ? u"-"_s : product;
            if (how == u"a line, the clock behind") // made by a clock ten minutes behind
                lineMadeAt(lineOf(order.id, newTimeUuid()), earlier);
            else if (how == u"a line")
                addedThere = lineMadeAt(lineOf(order.id, newTimeUuid()), QDateTime::currentDateTime());
            else if (how == u"paid and closed") {
                PosInvoice invoice = PosInvoice::makeNew(
                    kSyncRestaurant, u"t1"_s, order.id, u"u-owner"_s, 0, u"2024-05-01 10:00:00"_s);
                invoice.amount = 5;
                invoice.status = InvoiceStatus::paid;
                runTask(DB::insert(u"pos_invoice"_s, invoice.toJsonDB()));
                runTask(DB::rawUpdate(u"UPDATE pos_order_item SET status = ? WHERE order_id = ?"_s,
                    {enumCode(OrderItemStatus::paid), order.id}));
                runTask(DB::rawUpdate(u"UPDATE pos_order SET status = ?, status_kitchen = ? WHERE id = ?"_s,
                    {enumCode(OrderStatus::paid), enumCode(OrderStatusKitchen::processed), order.id}));
            } else if (how == u"a comment")
                runTask(DB::rawUpdate(
                    u"UPDATE pos_order_item SET comment = 'no salt' WHERE local_id = ?"_s, {both}));
            else if (how == u"no extra")
                runTask(DB::rawDelete(u"DELETE FROM pos_order_item WHERE local_parent_id = ?"_s, {both}));
            else if (how == u"an extra")
                addExtra(QDateTime::currentDateTime());
            else if (how == u"removed")
                runTask(DB::rawDelete(u"DELETE FROM pos_order_item"_s + itsLines, {both, both, parts}));
            else if (how == u"paid")
                runTask(DB::rawUpdate(u"UPDATE pos_order_item SET status = 2 WHERE local_id = ?"_s, {both}));
            else if (!how.isEmpty())
                runTask(DB::rawUpdate(u"UPDATE pos_order_item SET quantity = ?"_s + itsLines,
                    {how.section(u' ', 1).toInt(), both, both, parts}));
            runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = 0, comment = ? WHERE id = ?"_s,
                {how + u" here"_s, order.id}));
        };

        // A, away: the order opened there, then its round fails.
        use(a);
        const DbHandle handle = runTask(DB::getDb());
        runTask(handle.transaction([id = order.id](DbConnection &db) { OrdersMerge::noteOpened(db, id); }));
        edit(onA);
        _hosts->balancer().setFault(kOrdersPath, standin::Fault::answer(503, "away").once());
        QVERIFY(!a.sync());
        // B, after the lock ran out.
        use(b);
        edit(onB);
        QVERIFY(b.sync());
        // A comes back, then B takes A's upload.
        use(a);
        if (open) {
            saveWhileOpen(a, 1, order.id, [id = order.id](DbConnection &db) {
                db.rawUpdate(u"UPDATE pos_order SET comment = ? WHERE id = ?"_s, {u"saved while open"_s, id});
            });
        }
        QVERIFY(a.sync());
        if (open)
            QCOMPARE(comment(order.id), u"saved while open"_s);
        const auto sorted = [](QList<int> list) {
            std::sort(list.begin(), list.end());
            return list;
        };
        // Each product line with the options under it, as the order screen
        // prices it; an option whose line is not there is priced alone.
        const auto pricedLines = [&sorted](const QList<Row> &lines) {
            const auto isOption = [](const Row &line) {
                const QString parent = line.value(u"local_parent_id"_s).toString();
                return line.value(u"item_parent_id"_s).toLongLong() > 0
                    || (!parent.isEmpty() && parent != u"00000000-0000-0000-0000-000000000000"_s);
            };
            const auto cents = [](const Row &line) {
                return int(
                    qRound64(line.value(u"price"_s).toDouble() * line.value(u"quantity"_s).toDouble() * 100));
            };
            // The parts of one product share its component id.
            QHash<QString, qsizetype> products;
            QList<int> found;
            for (const Row &line : lines) {
                if (isOption(line))
                    continue;
                QString component = u"c:"_s + line.value(u"component_id"_s).toString();
                if (component == u"c:"_s || component == u"c:00000000-0000-0000-0000-000000000000"_s)
                    component.clear();
                qsizetype at = component.isEmpty() ? found.size() : products.value(component, found.size());
                if (at == found.size())
                    found.append(0);
                if (!component.isEmpty())
                    products.insert(component, at);
                products.insert(u"l:"_s + line.value(u"local_id"_s).toString(), at);
                if (line.value(u"id"_s).toLongLong() > 0)
                    products.insert(u"i:"_s + line.value(u"id"_s).toString(), at);
                found[at] += cents(line);
            }
            for (const Row &line : lines) {
                if (!isOption(line))
                    continue;
                const QString parent = line.value(u"local_parent_id"_s).toString();
                const auto at = products.constFind(products.contains(u"l:"_s + parent)
                        ? u"l:"_s + parent
                        : u"i:"_s + line.value(u"item_parent_id"_s).toString());
                if (at == products.constEnd())
                    found.append(cents(line));
                else
                    found[*at] += cents(line);
            }
            return sorted(found);
        };
        const auto localLines = [&order] { return rows(u"pos_order_item"_s, u"order_id = ?"_s, {order.id}); };
        const auto serverLines = [this, &order] {
            QList<Row> lines;
            for (const QJsonObject &line :
                server().records(kSyncRestaurant, u"order_items"_s,
                    [&order](const QJsonObject &l) { return l.value(u"order_id"_s).toString() == order.id; }))
                lines.append(line.toVariantMap());
            return lines;
        };
        const auto quantitiesOf = [&sorted](const QList<Row> &lines) {
            QList<int> found;
            for (const Row &line : lines)
                found.append(line.value(u"quantity"_s).toInt());
            return sorted(found);
        };
        QCOMPARE(quantitiesOf(localLines()), quantities);
        QCOMPARE(pricedLines(localLines()), amounts);
        QCOMPARE(quantitiesOf(serverLines()), quantities);
        QCOMPARE(pricedLines(serverLines()), amounts);
        // An order that owes money is open, its payment kept as it was.
        const int paid = onA == u"paid and closed" ? 500 : 0;
        const auto paidCents = [](const QList<QVariantMap> &invoices) {
            int cents = 0;
            for (const QVariantMap &invoice : invoices) {
                if (invoice.value(u"status"_s).toLongLong() == enumCode(InvoiceStatus::paid))
                    cents += int(qRound64(invoice.value(u"amount"_s).toDouble() * 100));
            }
            return cents;
        };
        const auto serverInvoices = [this, &order] {
            QList<QVariantMap> invoices;
            for (const QJsonObject &invoice :
                server().records(kSyncRestaurant, u"invoices"_s,
                    [&order](const QJsonObject &i) { return i.value(u"order_id"_s).toString() == order.id; }))
                invoices.append(invoice.toVariantMap());
            return invoices;
        };
        const auto localInvoices = [&order] { return rows(u"pos_invoice"_s, u"order_id = ?"_s, {order.id}); };
        // The order's status, what was paid and what is due, in cents.
        const QList<qint64> owing {
            enumCode(OrderStatus::isNew), paid, std::accumulate(amounts.begin(), amounts.end(), 0) - paid};
        const auto localOwing = [&] {
            const int invoiced = paidCents(localInvoices());
            const QList<int> lines = pricedLines(localLines());
            return QList<qint64> {column(u"pos_order"_s, u"id"_s, order.id, u"status"_s).toLongLong(),
                invoiced, std::accumulate(lines.begin(), lines.end(), 0) - invoiced};
        };
        QCOMPARE(localOwing(), owing);
        const QList<int> linesThere = pricedLines(serverLines());
        const int invoicedThere = paidCents(serverInvoices());
        QCOMPARE(
            (QList<qint64> {
                server().record(kSyncRestaurant, u"orders"_s, order.id)->value(u"status"_s).toInteger(),
                invoicedThere, std::accumulate(linesThere.begin(), linesThere.end(), 0) - invoicedThere}),
            owing);
        // Nothing goes to the kitchen again.
        QVERIFY(
            rows(u"pos_order_item"_s, u"order_id = ? AND (printed = 0 OR sent_to_print = 0)"_s, {order.id})
                .isEmpty());
        // The line both changed is named until seen, restart or not.
        // Each part of a product is named.
        QList<OrdersMerge::TwoTillLine> notice;
        if (told) {
            notice.append({.orderId = order.id,
                .orderCode = u"A-17"_s,
                .lineId = addedThere.isEmpty() ? both : addedThere,
                .lineName = u"Soup"_s});
            if (!secondPart.isEmpty())
                notice.append({.orderId = order.id,
                    .orderCode = u"A-17"_s,
                    .lineId = secondPart,
                    .lineName = u"Bread"_s});
        }
        const auto named = [&a] {
            QList<OrdersMerge::TwoTillLine> lines = a.provider->twoTillLines();
            std::sort(lines.begin(), lines.end(),
                [](const auto &x, const auto &y) { return x.lineName > y.lineName; });
            return lines;
        };
        QCOMPARE(named(), notice);
        a.restart();
        runTask(a.provider->loadTwoTillLines());
        QCOMPARE(named(), notice);
        // Signed in to another restaurant, the till names none of them, at
        // once and after a restart, and seeing that one's notices forgets
        // none of these: back here, they are named again.
        const PosSession here = a.session;
        PosSession elsewhere = here;
        elsewhere.restaurantId = kOtherRestaurant;
        a.provider->setSession(elsewhere);
        QVERIFY(a.provider->twoTillLines().isEmpty());
        runTask(a.provider->loadTwoTillLines());
        QVERIFY(a.provider->twoTillLines().isEmpty());
        runTask(a.provider->seeTwoTillLines());
        a.session = elsewhere;
        a.restart();
        runTask(a.provider->loadTwoTillLines());
        QVERIFY(a.provider->twoTillLines().isEmpty());
        a.session = here;
        a.restart();
        runTask(a.provider->loadTwoTillLines());
        QCOMPARE(named(), notice);
        runTask(a.provider->seeTwoTillLines());
        a.restart();
        a.start();
        QVERIFY(a.provider->twoTillLines().isEmpty());
        // Nothing changes at the next rounds of either till.
        QVERIFY(a.sync());
        QCOMPARE(quantitiesOf(localLines()), quantities);
        QCOMPARE(pricedLines(localLines()), amounts);
        QCOMPARE(localOwing(), owing);
        use(b);
        QVERIFY(b.sync());
        QCOMPARE(quantitiesOf(localLines()), quantities);
        QCOMPARE(pricedLines(localLines()), amounts);
        QCOMPARE(localOwing(), owing);
        QVERIFY(b.provider->twoTillLines().isEmpty());
        QCOMPARE(quantitiesOf(serverLines()), quantities);
        QCOMPARE(pricedLines(serverLines()), amounts);
    }

    // The engine may go while its merge runs: the merge still commits as a
    // whole and touches nothing of the engine.
    void anEngineGoneDuringTheMergeIsNotTouched()
    {
        auto a = std::make_unique<Terminal>(u"dev-a"_s);
        a->start();
        const QString orderId = insertOrder(1, 0, false);
        a->provider->setBeforeMergeHook([&a]() -> QCoro::Task<> {
            a->provider.reset();
            co_return;
        });
        QCoro::Task<bool> running = a->provider->syncOrders();
        QVERIFY(!runTask(std::move(running)));
        QVERIFY(!a->provider);
        QVERIFY(column(u"pos_order"_s, u"id"_s, orderId, u"sync_date"_s).toLongLong() > 0);
    }

    // An engine retired while its round waits on the server (the database
    // was found damaged and is being made anew) writes nothing of the answer
    // when it comes: neither the merge, nor the mark of the run, nor the
    // settings.
    void aRetiredEngineWritesNothingOfItsAnswer_data()
    {
        QTest::addColumn<bool>("settings"); // else an orders round
        QTest::newRow("orders round") << false;
        QTest::newRow("settings download") << true;
    }
    void aRetiredEngineWritesNothingOfItsAnswer()
    {
        QFETCH(bool, settings);
        Terminal a(u"dev-a"_s);
        a.start();
        const QString orderId = insertOrder(1, 0, true);
        runTask(DB::rawDelete(u"DELETE FROM pos_table"_s, {}));
        const qsizetype marks = rows(u"pos_sync"_s).size();
        const QString path
            = settings ? u"/pos/sync-pos-settings/"_s + kSyncRestaurant + u"/dev-a"_s : kOrdersPath;
        const qsizetype before = _hosts->balancer().requests(path).size();
        standin::Fault slow = standin::Fault::delay(300);
        slow.times = 1;
        _hosts->balancer().setFault(path, slow);
        QCoro::Task<bool> round = settings ? a.provider->syncSettings(false, true) : a.provider->syncOrders();
        QTRY_COMPARE(_hosts->balancer().requests(path).size(), before + 1);

        a.provider->dispose();
        QVERIFY(!runTask(std::move(round)));
        QVERIFY(!a.provider->isSyncing());
        QCOMPARE(rows(u"pos_sync"_s).size(), marks);
        QCOMPARE(column(u"pos_order"_s, u"id"_s, orderId, u"sync_date"_s).toLongLong(), 0);
        QCOMPARE(rows(u"pos_table"_s).size(), 0);

        // Nor does a reading of the restaurant that ends after the engine was
        // retired start a round of its own.
        runTask(a.provider->getRestaurant());
        QVERIFY(!a.provider->isSyncing());
        QVERIFY(!a.provider->isSyncTimerActive());
    }

    // A forced settings download landing while a round runs waits for it
    // instead of refusing itself: the server asks only once.
    void aForcedDownloadWaitsForTheRunningRound()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        const qsizetype downloads = server().settingsDownloads().size();
        const qsizetype before = _hosts->balancer().requests(kOrdersPath).size();
        standin::Fault slow = standin::Fault::delay(300);
        slow.times = 1;
        _hosts->balancer().setFault(kOrdersPath, slow);
        QCoro::Task<bool> round = a.provider->syncOrders();
        QTRY_COMPARE(_hosts->balancer().requests(kOrdersPath).size(), before + 1);
        QVERIFY(a.provider->isSyncing());
        QCoro::Task<bool> forced = a.provider->syncSettings(false, true);
        QVERIFY(runTask(std::move(forced)));
        QVERIFY(runTask(std::move(round)));
        QCOMPARE(server().settingsDownloads().size(), downloads + 1);
        QTRY_VERIFY(!a.provider->isSyncing());
    }

    // The menu pictures are fetched after the download has released the
    // flag, one at a time: an orders round runs meanwhile, and a second
    // download does not start a second fetch.
    void picturesNeverHoldTheRounds()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        SyncSettings download;
        download.syncDate = QString::number(a.clock.now().toMSecsSinceEpoch());
        download.restaurant.id = kSyncRestaurant;
        for (const QString &id : {u"m1"_s, u"m2"_s}) {
            PosMenu entry;
            entry.id = id;
            entry.restaurantId = kSyncRestaurant;
            entry.filePdf = id + u".png"_s;
            download.menu.append(entry);
        }
        const QString settingsPath = u"/pos/sync-pos-settings/"_s + kSyncRestaurant + u"/dev-a"_s;
        _hosts->balancer().setFault(
            settingsPath, standin::Fault::jsonAnswer(json::toQJson(download.toJson())));
        const QString first = u"/auth/menu/m1/i/360_360_m1.png"_s;
        const QString second = u"/auth/menu/m2/i/360_360_m2.png"_s;
        // The first picture is held back while the rest of the test runs.
        standin::Fault held = standin::Fault::delay(3000);
        held.times = 1;
        _hosts->balancer().setFault(first, held);

        // Each download restarts the timers, which start a round at once.
        const auto downloadThenRound = [&] {
            const qsizetype rounds = _hosts->balancer().requests(kOrdersPath).size();
            QVERIFY(runTask(a.provider->syncSettings()));
            QTRY_VERIFY(_hosts->balancer().requests(kOrdersPath).size() > rounds && !a.provider->isSyncing());
            QVERIFY(a.sync());
        };
        downloadThenRound();
        QTRY_COMPARE(_hosts->balancer().requests(first).size(), 1);
        QVERIFY(a.provider->isFetchingPictures());
        downloadThenRound();
        QCOMPARE(_hosts->balancer().requests(first).size(), 1);
        QCOMPARE(_hosts->balancer().requests(second).size(), 0);
        // Then the rest, and the newer download's pictures, one after another.
        QTRY_VERIFY_WITH_TIMEOUT(!a.provider->isFetchingPictures(), 10000);
        QCOMPARE(_hosts->balancer().requests(first).size(), 2);
        QCOMPARE(_hosts->balancer().requests(second).size(), 2);
    }

    // One log upload at a time: a second one while the first is on the wire
    // sends nothing.
    void oneLogUploadAtATime()
    {
        Terminal a(u"dev-a"_s);
        LogHelper::instance().cleanFile();
        a.start();
        logi(u"a line for support"_s);
        LogHelper::instance().flush();
        const QString logPath = u"/pos/logs/"_s + kSyncRestaurant + u"/dev-a"_s;
        standin::Fault slow = standin::Fault::delay(300);
        slow.times = 1;
        _hosts->balancer().setFault(logPath, slow);
        QCoro::Task<> first = a.provider->uploadLogFile(true);
        QTRY_COMPARE(_hosts->balancer().requests(logPath).size(), 1);
        runTask(a.provider->uploadLogFile(true));
        runTask(std::move(first));
        QCOMPARE(_hosts->balancer().requests(logPath).size(), 1);
        QCOMPARE(server().logs().size(), 1);
    }

    void unsentLinesStayWhileTheOrderIsOpen_data()
    {
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<int>("linesAfter");
        QTest::newRow("ready2pay keeps them") << OrderStatus::ready2pay << 3;
        QTest::newRow("paid drops them") << OrderStatus::paid << 1;
    }

    void unsentLinesStayWhileTheOrderIsOpen()
    {
        QFETCH(OrderStatus, status);
        QFETCH(int, linesAfter);
        Terminal a(u"dev-a"_s);
        const QString orderId = insertOrder(2, 0, false); // two lines with id 0
        SyncOrders answer;
        answer.syncDate = u"1000"_s;
        PosOrder order(orderId);
        order.status = status;
        answer.orders = {order};
        PosOrderItem line(u"m1"_s, u"From the server"_s, 1, 1, 1);
        line.id = 77;
        line.localId = newTimeUuid();
        line.orderId = orderId;
        answer.orderItems.insert(orderId, {line});
        // What the upload carried: the order with its two lines, as they are.
        const SyncOrders sent = runTask(
            SyncProvider::getDataForOrdersSync(u"dev-a"_s, kSyncRestaurant, u"u-owner"_s, Role::manager));
        QCOMPARE(sent.orderItems.value(orderId).size(), 2);
        runTask(a.provider->mergeOrders(answer, kSyncRestaurant, u"u-owner"_s, sent, Role::manager));
        QCOMPARE(rows(u"pos_order_item"_s, u"order_id = ?"_s, {orderId}).size(), linesAfter);
        QCOMPARE(rows(u"pos_order_item"_s, u"id = 77"_s).size(), 1);
        QCOMPARE(a.provider->lastSync()->syncDate, 1000);
    }

    // Whether an order is still the one uploaded is decided on its rows as
    // the upload read them (through the records): a row stored in another
    // form of the same values is unchanged, a changed line is a change.
    void anOrderIsJudgedByItsValuesNotTheirStoredForm_data()
    {
        QTest::addColumn<QString>("storedFormChange");
        QTest::addColumn<QString>("editAfterUpload");
        QTest::addColumn<bool>("merged");
        QTest::newRow("as written") << QString() << QString() << true;
        QTest::newRow("JSON text written with other spacing")
            << u"UPDATE pos_order_item SET tax_data = '[ ]', parts = ' []'"_s << QString() << true;
        QTest::newRow("a line edited after the upload")
            << QString()
            << u"UPDATE pos_order_item SET quantity = 5 WHERE rowid = (SELECT min(rowid) FROM pos_order_item)"_s
            << false;
        QTest::newRow("a line in another form, edited after the upload")
            << u"UPDATE pos_order_item SET tax_data = '[ ]'"_s
            << u"UPDATE pos_order_item SET comment = 'no salt' WHERE rowid = (SELECT min(rowid) FROM pos_order_item)"_s
            << false;
        QTest::newRow("JSON text written with other spacing after the upload")
            << QString() << u"UPDATE pos_order_item SET tax_data = '[ ]', parts = ' []'"_s << true;
        QTest::newRow("a line removed after the upload")
            << QString()
            << u"DELETE FROM pos_order_item WHERE rowid = (SELECT min(rowid) FROM pos_order_item)"_s << false;
        QTest::newRow("two lines' contents swapped after the upload")
            << QString()
            << u"UPDATE pos_order_item SET local_id = CASE WHEN rowid = (SELECT min(rowid) FROM "
               u"pos_order_item) "
               u"THEN (SELECT local_id FROM pos_order_item ORDER BY rowid DESC LIMIT 1) ELSE (SELECT "
               u"local_id "
               u"FROM pos_order_item ORDER BY rowid LIMIT 1) END WHERE rowid IN ((SELECT min(rowid) FROM "
               u"pos_order_item), (SELECT max(rowid) FROM pos_order_item))"_s
            << false;
        QTest::newRow("lines sharing one local id")
            << u"UPDATE pos_order_item SET local_id = 'one'"_s << QString() << false;
    }

    void anOrderIsJudgedByItsValuesNotTheirStoredForm()
    {
        QFETCH(QString, storedFormChange);
        QFETCH(QString, editAfterUpload);
        QFETCH(bool, merged);
        Terminal a(u"dev-a"_s);
        const QString orderId = insertOrder(3, 0, false);
        if (!storedFormChange.isEmpty())
            runTask(DB::rawUpdate(storedFormChange));
        const SyncOrders sent = runTask(
            SyncProvider::getDataForOrdersSync(u"dev-a"_s, kSyncRestaurant, u"u-owner"_s, Role::manager));
        QCOMPARE(sent.orderItems.value(orderId).size(), 3);
        if (!editAfterUpload.isEmpty())
            runTask(DB::rawUpdate(editAfterUpload));

        // The server's answer: the order and its lines, numbered.
        SyncOrders answer;
        answer.syncDate = u"1000"_s;
        PosOrder order = sent.orders.first();
        order.comment = u"from the server"_s;
        answer.orders = {order};
        QList<PosOrderItem> lines = sent.orderItems.value(orderId);
        for (qsizetype i = 0; i < lines.size(); ++i)
            lines[i].id = 100 + i;
        answer.orderItems.insert(orderId, lines);
        runTask(a.provider->mergeOrders(answer, kSyncRestaurant, u"u-owner"_s, sent, Role::manager));

        QCOMPARE(comment(orderId), merged ? u"from the server"_s : u"first"_s);
        QCOMPARE(column(u"pos_order"_s, u"id"_s, orderId, u"sync_date"_s).toLongLong(), merged ? 1000 : 0);
        QCOMPARE(
            rows(u"pos_order_item"_s, u"order_id = ? AND id >= 100"_s, {orderId}).size(), merged ? 3 : 0);
    }

    void skipOrderMarksTheGivenIds()
    {
        runTask(SyncProvider::skipOrder(u"o-1"_s));
        runTask(SyncProvider::skipOrder(QString(), {u"o-2"_s, u"o-3"_s}));
        QStringList marked = SyncProvider::skippedOrders();
        marked.sort();
        QCOMPARE(marked, (QStringList {u"o-1"_s, u"o-2"_s, u"o-3"_s}));
    }

    void forcedSyncReplacesSettingsAndKeepsTheInvoiceCounter()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        QVERIFY(server().settingsDownloads().size() >= 1);
        const qsizetype downloads = server().settingsDownloads().size();
        const qsizetype areas = rows(u"pos_area"_s, u"restaurant_id = ?"_s, {kSyncRestaurant}).size();
        runTask(DB::rawUpdate(
            u"UPDATE pos_restaurant SET invoice_number = 57 WHERE id = ?"_s, {kSyncRestaurant}));
        runTask(DB::rawUpdate(
            u"INSERT INTO pos_area (id, restaurant_id, name) VALUES (999, ?, 'stale')"_s, {kSyncRestaurant}));
        // The round's settings mark is counted in the stored marks: the
        // orders round the restaurant starts after a download may end first.
        const QList<Row> settingsBefore = rows(u"pos_sync"_s, u"sync_type = ?"_s, {PosSync::kSettings});
        QCOMPARE(settingsBefore.size(), 1);
        const qint64 settingsMark = settingsBefore.first().value(u"sync_date"_s).toLongLong();
        const qint64 settingsMarkId = settingsBefore.first().value(u"id"_s).toLongLong();
        server().requestForcedSync(kSyncRestaurant);
        QVERIFY(a.sync());

        QCOMPARE(server().settingsDownloads().size(), downloads + 1);
        QVERIFY(!server().settingsDownloads().last().reset);
        QCOMPARE(rows(u"pos_area"_s, u"restaurant_id = ?"_s, {kSyncRestaurant}).size(), areas);
        QVERIFY(rows(u"pos_area"_s, u"id = 999"_s).isEmpty());
        QCOMPARE(rows(u"pos_restaurant"_s, u"id = ?"_s, {kSyncRestaurant})
                     .first()
                     .value(u"invoice_number"_s)
                     .toLongLong(),
            57);
        // The download moved the settings mark on; only the latest is kept.
        const QList<Row> settingsAfter = rows(u"pos_sync"_s, u"sync_type = ?"_s, {PosSync::kSettings});
        QCOMPARE(settingsAfter.size(), 1);
        QVERIFY(settingsAfter.first().value(u"id"_s).toLongLong() > settingsMarkId
            || settingsAfter.first().value(u"sync_date"_s).toLongLong() > settingsMark);
    }

    void aSettingsDownloadKeepsUnsentRows()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        PosUser local(u"u-local"_s, u"Local"_s, Role::waiter, 1);
        local.pin = u"4321"_s;
        runTask(DB::insert(u"pos_user"_s, local.toJsonDB()));
        PosUser sent(u"u-sent"_s, u"Sent"_s, Role::waiter, 1);
        sent.syncDate = 5;
        runTask(DB::insert(u"pos_user"_s, sent.toJsonDB()));
        QVERIFY(runTask(a.provider->syncSettings()));
        QCOMPARE(rows(u"pos_user"_s, u"id = ?"_s, {u"u-local"_s}).size(), 1);
        QCOMPARE(
            rows(u"pos_user"_s, u"id = ?"_s, {u"u-local"_s}).first().value(u"pin"_s).toString(), u"4321"_s);
        QVERIFY(rows(u"pos_user"_s, u"id = ?"_s, {u"u-sent"_s}).isEmpty());
    }

    // The waiter held in memory follows the stored row: a change made here
    // and not yet uploaded stays, in the table and in memory alike; an
    // uploaded row gives way to the download in both.
    void theHeldWaiterFollowsTheStoredRow_data()
    {
        QTest::addColumn<qint64>("syncDate");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pin");
        QTest::newRow("not yet uploaded") << qint64(0) << u"Local"_s << u"4321"_s;
        QTest::newRow("uploaded") << qint64(5) << u"Server"_s << u"1111"_s;
    }

    void theHeldWaiterFollowsTheStoredRow()
    {
        QFETCH(qint64, syncDate);
        QFETCH(QString, name);
        QFETCH(QString, pin);
        Terminal a(u"dev-a"_s);
        a.start();
        PosUser local(u"u-held"_s, u"Local"_s, Role::waiter, 1);
        local.pin = u"4321"_s;
        local.syncDate = syncDate;
        runTask(DB::insert(u"pos_user"_s, local.toJsonDB()));
        a.provider->setWaiter(local);

        SyncSettings download;
        download.syncDate = u"1765000000000"_s;
        download.restaurant
            = PosRestaurant::fromJsonDB(rows(u"pos_restaurant"_s, u"id = ?"_s, {kSyncRestaurant}).first());
        PosUser fromServer(u"u-held"_s, u"Server"_s, Role::waiter, 1);
        fromServer.pin = u"1111"_s;
        download.users = {fromServer};
        runTask(a.provider->mergeSettings(download, a.provider->session()->id));

        const Row stored = rows(u"pos_user"_s, u"id = ?"_s, {u"u-held"_s}).value(0);
        QCOMPARE(stored.value(u"name"_s).toString(), name);
        QCOMPARE(stored.value(u"pin"_s).toString(), pin);
        QVERIFY(a.provider->waiter());
        QCOMPARE(a.provider->waiter()->name, name);
        QCOMPARE(a.provider->waiter()->pin, pin);
    }

    // Two restaurants signed in on one terminal whose settings carry the same
    // server id: each keeps its own record of that id, neither download
    // changes the other's row, and each download replaces only its own
    // restaurant's rows (the customers, never deleted by a download, stay).
    void aSettingsRecordOfOneRestaurantNeverOverwritesAnothers_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariant>("shared"); // the id both downloads carry
        // an id only the second restaurant's carries (none: one record at most)
        QTest::addColumn<QVariant>("own");
        for (const QString &table : {u"pos_payment_type"_s, u"pos_order_type"_s, u"pos_station"_s,
                 u"pos_menu_filter"_s, u"pos_finance_category"_s, u"pos_client_group"_s, u"pos_promotion"_s,
                 u"pos_duration"_s, u"pos_delivery_street_area"_s})
            QTest::newRow(qPrintable(table)) << table << QVariant(qint64(9101)) << QVariant(qint64(9102));
        for (const QString &table :
            {u"pos_area"_s, u"pos_table"_s, u"pos_menu"_s, u"pos_client"_s, u"pos_loyalty_config"_s})
            QTest::newRow(qPrintable(table)) << table << QVariant(u"x-9101"_s) << QVariant(u"x-9102"_s);
        for (const QString &table : {u"pos_config"_s, u"pos_receipt_config"_s, u"pos_delivery_config"_s})
            QTest::newRow(qPrintable(table)) << table << QVariant(u"x-9101"_s) << QVariant();
    }
    void aSettingsRecordOfOneRestaurantNeverOverwritesAnothers()
    {
        QFETCH(QString, table);
        QFETCH(QVariant, shared);
        QFETCH(QVariant, own);
        Terminal a(u"dev-a"_s);
        a.start();
        const Row restaurantRow = rows(u"pos_restaurant"_s, u"id = ?"_s, {kSyncRestaurant}).first();
        const auto downloadOf = [&](const QString &restaurantId, const QVariantList &ids) {
            SyncSettings download;
            download.syncDate = u"1765000000000"_s;
            download.restaurant = PosRestaurant::fromJsonDB(restaurantRow);
            download.restaurant.id = restaurantId;
            for (const QVariant &id : ids)
                putSettingsRecord(download, table, id, restaurantId);
            return download;
        };
        // The rows of an id as "restaurant name" (the records are named after
        // their restaurant, where the kind has a name).
        const auto rowsOf = [&](const QVariant &id) {
            QStringList seen;
            for (const Row &row : rows(table, u"id = ?"_s, {id})) {
                seen << row.value(u"restaurant_id"_s).toString() + u' '
                        + row.value(u"name"_s, row.value(u"restaurant_id"_s)).toString();
            }
            seen.sort();
            return seen;
        };
        const QString ofThis = kSyncRestaurant + u' ' + kSyncRestaurant;
        const QString ofOther = kOtherRestaurant + u' ' + kOtherRestaurant;
        QStringList sortedBoth {ofThis, ofOther};
        sortedBoth.sort();
        const QString session = a.provider->session()->id;
        runTask(a.provider->mergeSettings(downloadOf(kSyncRestaurant, {shared}), session));
        QCOMPARE(rowsOf(shared), QStringList {ofThis});

        const QVariantList ofOtherIds = own.isValid() ? QVariantList {shared, own} : QVariantList {shared};
        runTask(a.provider->mergeSettings(downloadOf(kOtherRestaurant, ofOtherIds), session));
        QCOMPARE(rowsOf(shared), sortedBoth);
        if (own.isValid())
            QCOMPARE(rowsOf(own), QStringList {ofOther});

        runTask(a.provider->mergeSettings(downloadOf(kSyncRestaurant, {shared}), session));
        QCOMPARE(rowsOf(shared), sortedBoth);
        if (own.isValid())
            QCOMPARE(rowsOf(own), QStringList {ofOther});

        // The other's next download leaves out the shared id: its own row of
        // it goes, the first restaurant's stays.
        runTask(a.provider->mergeSettings(
            downloadOf(kOtherRestaurant, own.isValid() ? QVariantList {own} : QVariantList {}), session));
        QCOMPARE(rowsOf(shared), table == u"pos_client"_s ? sortedBoth : QStringList {ofThis});
        if (own.isValid())
            QCOMPARE(rowsOf(own), QStringList {ofOther});
    }

    // A customer changed here and not yet uploaded stays over the download
    // of its own restaurant; another restaurant's customer of the same id
    // holds back nothing of this one's.
    void aCustomerWaitingForUploadHoldsBackOnlyItsRestaurantsRecord()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        PosClient waiting;
        waiting.id = u"x-9101"_s;
        waiting.restaurantId = kOtherRestaurant;
        waiting.firstName = u"unsent"_s;
        runTask(DB::insert(u"pos_client"_s, waiting.toJsonDB()));
        const Row restaurantRow = rows(u"pos_restaurant"_s, u"id = ?"_s, {kSyncRestaurant}).first();
        const QString session = a.provider->session()->id;
        for (const QString &restaurantId : {kSyncRestaurant, kOtherRestaurant}) {
            SyncSettings download;
            download.syncDate = u"1765000000000"_s;
            download.restaurant = PosRestaurant::fromJsonDB(restaurantRow);
            download.restaurant.id = restaurantId;
            putSettingsRecord(download, u"pos_client"_s, u"x-9101"_s, restaurantId);
            runTask(a.provider->mergeSettings(download, session));
        }
        QStringList stored;
        for (const Row &row : rows(u"pos_client"_s, u"id = ?"_s, {u"x-9101"_s}))
            stored << row.value(u"restaurant_id"_s).toString() + u' ' + row.value(u"first_name"_s).toString();
        stored.sort();
        QStringList expected {kSyncRestaurant + u' ', kOtherRestaurant + u" unsent"_s};
        expected.sort();
        QCOMPARE(stored, expected);
    }

    // What each restaurant's screens read after switching between the two:
    // its own order types, stations, payment types, tables, areas, menu
    // entries and menu filters, the other's never, and the one whose id the
    // other held first keeps showing it after switching back.
    void eachRestaurantShowsItsOwnSettingsAfterSwitching()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        const Row restaurantRow = rows(u"pos_restaurant"_s, u"id = ?"_s, {kSyncRestaurant}).first();
        const auto downloadOf = [&](const QString &restaurantId, const QList<qint64> &ids) {
            SyncSettings download;
            download.syncDate = u"1765000000000"_s;
            download.restaurant = PosRestaurant::fromJsonDB(restaurantRow);
            download.restaurant.id = restaurantId;
            for (const qint64 id : ids) {
                const QString textId = u"x-"_s + QString::number(id);
                for (const QString &table :
                    {u"pos_order_type"_s, u"pos_station"_s, u"pos_payment_type"_s, u"pos_menu_filter"_s})
                    putSettingsRecord(download, table, id, restaurantId);
                for (const QString &table : {u"pos_table"_s, u"pos_area"_s, u"pos_menu"_s})
                    putSettingsRecord(download, table, textId, restaurantId);
                // A shown type, one method per id.
                download.paymentTypes.last().displayPos = true;
                download.paymentTypes.last().paymentMethod = id - 9100;
                download.tables.last().areaId = textId;
                download.menu.last().parentId = RestaurantProvider::kMenuRoot.toString();
            }
            return download;
        };
        const QString session = a.provider->session()->id;
        runTask(a.provider->mergeSettings(downloadOf(kSyncRestaurant, {9101}), session));
        runTask(a.provider->mergeSettings(downloadOf(kOtherRestaurant, {9101, 9102}), session));

        RestaurantProvider shown(a.clock);
        const auto showing = [&shown](const QString &restaurantId) {
            PosSession signedIn = sessionFor(restaurantId);
            shown.setSession(signedIn);
            drainLoads();
            QStringList seen;
            for (const PosOrderType &type : shown.orderTypes())
                seen << u"type "_s + QString::number(type.id) + u' ' + type.name;
            for (const PosStation &station : shown.stations())
                seen << u"station "_s + QString::number(station.id) + u' ' + station.name;
            for (const PosPaymentType &type : shown.paymentTypes())
                seen << u"payment "_s + QString::number(type.id) + u' ' + type.name;
            runTask(shown.getTables());
            for (const PosTable &table : shown.tables())
                seen << u"table "_s + table.id + u' ' + table.name + u" in "_s
                        + shown.areaMap().value(table.areaId).name;
            for (const PosMenu &entry : shown.menu().value(RestaurantProvider::kMenuRoot.toString()))
                seen << u"menu "_s + entry.id + u' ' + entry.name;
            for (const PosMenuFilter &filter : shown.menuFilters())
                seen << u"filter "_s + QString::number(filter.id) + u' ' + filter.name;
            return seen;
        };
        const auto of = [](const QString &restaurantId, qint64 id) {
            const QString n = QString::number(id);
            const QString x = u"x-"_s + n;
            const QString r = restaurantId;
            return QStringList {u"type "_s + n + u' ' + r, u"station "_s + n + u' ' + r,
                u"payment "_s + n + u' ' + r, u"table "_s + x + u' ' + r + u" in "_s + r,
                u"menu "_s + x + u' ' + r, u"filter "_s + n + u' ' + r};
        };
        const QStringList ofThis = of(kSyncRestaurant, 9101);
        QStringList ofOther;
        for (int k = 0; k < ofThis.size(); ++k)
            ofOther << of(kOtherRestaurant, 9101).at(k) << of(kOtherRestaurant, 9102).at(k);
        const auto sorted = [](QStringList list) {
            list.sort();
            return list;
        };
        QCOMPARE(sorted(showing(kSyncRestaurant)), sorted(ofThis));
        QCOMPARE(sorted(showing(kOtherRestaurant)), sorted(ofOther));
        QCOMPARE(sorted(showing(kSyncRestaurant)), sorted(ofThis));
    }

    // Option categories and finance accounts name only their company, and
    // two restaurants on one terminal may bring the same ids: a download
    // replaces its own restaurant's rows and no other's, whether the other
    // is of the same company or not, and each restaurant's menu reads its own
    // categories.
    void categoriesAndAccountsStayWithTheirRestaurant_data()
    {
        QTest::addColumn<bool>("sameCompany");
        QTest::newRow("same company") << true;
        QTest::newRow("another company") << false;
    }

    void categoriesAndAccountsStayWithTheirRestaurant()
    {
        QFETCH(bool, sameCompany);
        Terminal a(u"dev-a"_s);
        a.start();
        const PosRestaurant ofThis
            = PosRestaurant::fromJsonDB(rows(u"pos_restaurant"_s, u"id = ?"_s, {kSyncRestaurant}).first());
        // A download of the restaurant bringing a category and an account of
        // each id, named after the restaurant and the round, and a menu
        // extra that uses each category.
        const auto downloadOf
            = [&](const QString &restaurantId, const QList<qint64> &ids, const QString &round) {
                  SyncSettings download;
                  download.syncDate = u"1765000000000"_s;
                  download.restaurant = ofThis;
                  download.restaurant.id = restaurantId;
                  if (restaurantId != kSyncRestaurant && !sameCompany)
                      download.restaurant.companyId = u"c-other"_s;
                  for (const qint64 id : ids) {
                      const QString name = restaurantId.right(2) + u' ' + round;
                      PosDictionaryCategory category;
                      category.id = id;
                      category.companyId = download.restaurant.companyId;
                      category.name = name;
                      download.dictionaryCategory.append(category);
                      PosFinanceAccount account;
                      account.id = id;
                      account.companyId = download.restaurant.companyId;
                      account.name = name;
                      download.financeAccount.append(account);
                      PosMenu extra;
                      extra.id = u"m-"_s + restaurantId + u'-' + QString::number(id);
                      extra.restaurantId = restaurantId;
                      extra.parentId = u"p-1"_s;
                      extra.dictionaryCategoryId = id;
                      download.menu.append(extra);
                  }
                  return download;
              };
        const auto stored = [](const QString &table, const QString &restaurantId) {
            QStringList seen;
            for (const Row &row : rows(table, u"restaurant_id = ?"_s, {restaurantId}))
                seen << row.value(u"id"_s).toString() + u' ' + row.value(u"name"_s).toString();
            seen.sort();
            return seen;
        };
        const QString session = a.provider->session()->id;
        runTask(a.provider->mergeSettings(downloadOf(kSyncRestaurant, {9101}, u"1"_s), session));
        runTask(a.provider->mergeSettings(downloadOf(kOtherRestaurant, {9101, 9102}, u"1"_s), session));
        const QStringList otherRows {u"9101 02 1"_s, u"9102 02 1"_s};
        for (const QString &table : {u"pos_dictionary_category"_s, u"pos_finance_account"_s}) {
            QCOMPARE(stored(table, kSyncRestaurant), QStringList {u"9101 01 1"_s});
            QCOMPARE(stored(table, kOtherRestaurant), otherRows);
        }

        // The next download of the first leaves out 9101 and brings 9103.
        runTask(a.provider->mergeSettings(downloadOf(kSyncRestaurant, {9102, 9103}, u"2"_s), session));
        for (const QString &table : {u"pos_dictionary_category"_s, u"pos_finance_account"_s}) {
            QCOMPARE(stored(table, kSyncRestaurant), (QStringList {u"9102 01 2"_s, u"9103 01 2"_s}));
            QCOMPARE(stored(table, kOtherRestaurant), otherRows);
            QCOMPARE(rows(table).size(), 4);
        }

        RestaurantProvider shown(a.clock);
        const auto showing = [&shown] {
            QStringList seen;
            const auto &categories = shown.dictionaryCategories();
            for (auto it = categories.cbegin(); it != categories.cend(); ++it)
                seen << QString::number(it.key()) + u' ' + it->name;
            return seen;
        };
        shown.setSession(sessionFor(kSyncRestaurant));
        QTRY_COMPARE(showing(), (QStringList {u"9102 01 2"_s, u"9103 01 2"_s}));
        shown.setSession(sessionFor(kOtherRestaurant));
        QTRY_COMPARE(showing(), otherRows);
        shown.setSession(sessionFor(kSyncRestaurant));
        QTRY_COMPARE(showing(), (QStringList {u"9102 01 2"_s, u"9103 01 2"_s}));
    }

    // The download replaces only what it carries: street areas only when it
    // carries the key, the configuration only when it names the restaurant.
    void aDownloadReplacesWhatItCarries_data()
    {
        QTest::addColumn<bool>("streetsKey");
        QTest::addColumn<bool>("configNamed");
        QTest::addColumn<qsizetype>("streetsLeft");
        QTest::addColumn<QString>("configLeft"); // the id of the configuration row left, or none
        QTest::newRow("without the street key") << false << true << qsizetype(1) << u"cfg-new"_s;
        QTest::newRow("with an empty street list") << true << true << qsizetype(0) << u"cfg-new"_s;
        QTest::newRow("configuration without restaurant") << true << false << qsizetype(0) << QString();
    }

    void aDownloadReplacesWhatItCarries()
    {
        QFETCH(bool, streetsKey);
        QFETCH(bool, configNamed);
        QFETCH(qsizetype, streetsLeft);
        QFETCH(QString, configLeft);
        Terminal a(u"dev-a"_s);
        a.start();
        runTask(DB::rawUpdate(u"INSERT INTO pos_delivery_street_area (id, restaurant_id, street) VALUES "
                              u"(77, ?, 'Old street')"_s,
            {kSyncRestaurant}));
        runTask(
            DB::rawUpdate(u"INSERT OR REPLACE INTO pos_config (id, restaurant_id) VALUES ('cfg-old', ?)"_s,
                {kSyncRestaurant}));

        SyncSettings download;
        download.syncDate = u"1765000000000"_s;
        download.restaurant
            = PosRestaurant::fromJsonDB(rows(u"pos_restaurant"_s, u"id = ?"_s, {kSyncRestaurant}).first());
        if (streetsKey)
            download.deliveryStreetArea = QList<PosDeliveryStreetArea> {};
        PosConfig config;
        config.id = u"cfg-new"_s;
        config.restaurantId = configNamed ? kSyncRestaurant : QString();
        download.posConfig = config;
        runTask(a.provider->mergeSettings(download, a.provider->session()->id));

        QCOMPARE(rows(u"pos_delivery_street_area"_s, u"restaurant_id = ?"_s, {kSyncRestaurant}).size(),
            streetsLeft);
        const QList<Row> configs = rows(u"pos_config"_s, u"restaurant_id = ?"_s, {kSyncRestaurant});
        QCOMPARE(configs.size(), configLeft.isEmpty() ? 0 : 1);
        if (!configLeft.isEmpty())
            QCOMPARE(configs.first().value(u"id"_s).toString(), configLeft);
        QVERIFY(rows(u"pos_config"_s, u"restaurant_id = ''"_s).isEmpty());
    }

    void forcedLogUploadsTheLogDespiteARecentUpload()
    {
        Terminal a(u"dev-a"_s);
        // The logger writes where this test's documents directory is.
        LogHelper::instance().cleanFile();
        a.start();
        PosSync recent;
        recent.syncType = PosSync::kLogs;
        recent.restaurantId = kSyncRestaurant;
        recent.userId = u"u-owner"_s;
        recent.syncDate = a.clock.now().toMSecsSinceEpoch() - 1000;
        runTask(SyncProvider::saveSync(recent));
        logi(u"a line for support"_s);
        LogHelper::instance().flush();

        // Not forced: the recent upload holds it back.
        runTask(a.provider->uploadLogFile());
        QVERIFY(server().logs().isEmpty());

        server().requestForcedLog(kSyncRestaurant);
        QVERIFY(a.sync());
        QTRY_COMPARE(server().logs().size(), 1);
        const auto log = server().logs().first();
        QCOMPARE(log.deviceId, u"dev-a"_s);
        const gzip::Inflated text = gzip::decompress(log.content);
        QCOMPARE(text.status, gzip::Inflated::Status::ok);
        QVERIFY(text.data.contains("a line for support"));
        QTRY_VERIFY(rows(u"pos_sync"_s, u"sync_type = 2"_s).first().value(u"sync_date"_s).toLongLong()
            > recent.syncDate);
        QCOMPARE(rows(u"pos_sync"_s, u"sync_type = 2"_s).size(), 1);
    }

    void theTimerRunsTheSynchronisationWhileARestaurantIsHeld()
    {
        Terminal a(u"dev-a"_s, 50);
        // Signed in, but the restaurant is not stored yet: nothing polls.
        QVERIFY(!a.provider->polling()->ordersTimerActive());
        QVERIFY(!a.provider->polling()->courierTimerActive());
        a.start();
        QVERIFY(a.provider->isSyncTimerActive());
        QVERIFY(a.provider->polling()->ordersTimerActive());
        QVERIFY(!a.provider->polling()->courierTimerActive());
        const qsizetype runs = _hosts->balancer().requests(kOrdersPath).size();
        QTRY_VERIFY(_hosts->balancer().requests(kOrdersPath).size() >= runs + 2);

        // A session without a restaurant stops everything and drops the
        // waiting print tasks.
        a.provider->addOrderToPrint(kitchenTask());
        a.provider->addOrderToPrint(kitchenTask());
        QCOMPARE(a.provider->printQueue()->queue().size(), 2);
        PosSession none = *a.provider->session();
        none.restaurantId.clear();
        a.provider->setSession(none);
        QVERIFY(a.provider->printQueue()->queue().isEmpty());
        QTRY_VERIFY(!a.provider->isSyncTimerActive());
        QTRY_VERIFY(!a.provider->polling()->ordersTimerActive());
        a.provider->dispose();
        QVERIFY(!a.provider->polling()->ordersTimerActive());
    }

    void aCourierPollsItsOwnOrders()
    {
        Terminal a(u"dev-c"_s, kNoTimerMs, Role::courier);
        a.start();
        QVERIFY(a.provider->polling()->courierTimerActive());
        QVERIFY(!a.provider->polling()->ordersTimerActive());
        // A courier uploads waiter shifts only.
        insertOrder(1, 0, false);
        QVERIFY(a.sync());
        QVERIFY(body(_hosts->balancer().requests(kOrdersPath).last()).value(u"orders"_s).toArray().isEmpty());
    }

    void aPrintTaskIsHandedOutThroughTheProvider()
    {
        Terminal a(u"dev-a"_s);
        QSignalSpy handed(a.provider.get(), &SyncProvider::printTask);
        const PrintTaskPtr first = kitchenTask();
        const PrintTaskPtr second = kitchenTask();
        a.provider->addOrderToPrint(first);
        a.provider->addOrderToPrint(second);
        QTRY_COMPARE(handed.size(), 1);
        QCOMPARE(handed.at(0).at(0).value<PrintTaskPtr>(), first);

        // Done with the first: the next one follows.
        a.provider->printDone(*first);
        QTRY_COMPARE(handed.size(), 2);
        QCOMPARE(handed.at(1).at(0).value<PrintTaskPtr>(), second);
        a.provider->printDone(*second);
        QVERIFY(a.provider->printQueue()->queue().isEmpty());
    }

    void movingToAnotherRestaurantDropsTheWaitingPrintTasks()
    {
        Terminal a(u"dev-a"_s);
        QSignalSpy handed(a.provider.get(), &SyncProvider::printTask);
        const PrintTaskPtr printing = kitchenTask();
        a.provider->addOrderToPrint(printing);
        a.provider->addOrderToPrint(kitchenTask());
        QTRY_COMPARE(handed.size(), 1);

        // The same restaurant keeps the queue.
        PosSession renewed = *a.provider->session();
        renewed.token = u"renewed-token"_s;
        a.provider->setSession(renewed);
        QCOMPARE(a.provider->printQueue()->queue().size(), 2);

        PosSession other = renewed;
        other.restaurantId = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a02"_s;
        a.provider->setSession(other);
        QVERIFY(a.provider->printQueue()->queue().isEmpty());

        // The waiting task is gone: only a new one is handed out next.
        a.provider->printDone(*printing);
        const PrintTaskPtr next = kitchenTask();
        a.provider->addOrderToPrint(next);
        QTRY_COMPARE(handed.size(), 2);
        QCOMPARE(handed.at(1).at(0).value<PrintTaskPtr>(), next);
    }

    void aNotificationInTheAnswerRaisesTheCount()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        PosUser waiter(u"w-notes"_s, u"Ann"_s, Role::user, 1);
        PosNotificationConfig config;
        config.type = enumCode(NotificationType::userShiftStart);
        config.enable = true;
        waiter.notificationConfig = {config};
        a.provider->setWaiter(waiter);
        QCOMPARE(a.provider->notificationsCount(), 0);

        const QJsonObject note {{u"id"_s, 77}, {u"restaurant_id"_s, kSyncRestaurant},
            {u"type"_s, enumCode(NotificationType::userShiftStart)}, {u"link_id"_s, u"10"_s},
            {u"user_id"_s, u""_s}, {u"event_date"_s, u"2024-05-01 10:00:00"_s}, {u"is_deleted"_s, 0}};
        const QJsonObject answer {{u"status"_s, u"ok"_s},
            {u"sync_date"_s, QString::number(QDateTime::currentMSecsSinceEpoch())},
            {u"restaurant_id"_s, kSyncRestaurant}, {u"forced_sync"_s, false}, {u"forced_log"_s, false},
            {u"printer_disconnect_delay"_s, 0}, {u"notifications"_s, QJsonArray {note}}};
        _hosts->balancer().setFault(kOrdersPath, standin::Fault::jsonAnswer(answer).once());

        QSignalSpy added(a.provider.get(), &SyncProvider::notificationAdded);
        QSignalSpy changed(a.provider.get(), &SyncProvider::changed);
        QVERIFY(a.sync());
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.at(0).at(0).value<PosNotification>().id, 77);
        QTRY_COMPARE(a.provider->notificationsCount(), 1);
        QVERIFY(!changed.isEmpty());
    }

    void aNewOnlineOrderPlaysTheAlert()
    {
        QStringList played;
        Terminal a(u"dev-a"_s, kNoTimerMs, Role::manager, [&played](const QString &name) { played << name; });
        a.start();
        runTask(a.provider->polling()->loadOrdersApi(true));
        QVERIFY(!a.provider->polling()->apiOrders().isEmpty());
        // The orders already seen do not ring.
        runTask(a.provider->polling()->loadOrdersApi(true));
        QVERIFY(played.isEmpty());

        const QJsonObject fresh {{u"id"_s, u"7d000000-0000-4000-8000-0000000000ff"_s},
            {u"restaurant_id"_s, kSyncRestaurant}, {u"code"_s, u"A-0099"_s}, {u"status"_s, 0}};
        const QJsonObject answer {{u"status"_s, u"ok"_s}, {u"items"_s, QJsonArray {fresh}}};
        _hosts->balancer().setFault(u"/api/list-orders"_s, standin::Fault::jsonAnswer(answer).once());
        runTask(a.provider->polling()->loadOrdersApi(true));
        QCOMPARE(played, QStringList {u"alert.wav"_s});
    }

    void aFirstDownloadAsksForAReset()
    {
        Terminal a(u"dev-a"_s);
        QVERIFY(runTask(a.provider->syncSettings(true)));
        QVERIFY(server().settingsDownloads().last().reset);
        QCOMPARE(rows(u"pos_sync"_s, u"sync_type = 0"_s).size(), 1);
        QTRY_VERIFY(!a.provider->isSyncing() && a.provider->lastSync()->syncType == PosSync::kOrders);
    }

    void linesLoggedDuringTheUploadAreKept()
    {
        Terminal a(u"dev-a"_s);
        LogHelper::instance().cleanFile();
        a.start();
        logi(u"before the upload"_s);
        const QString path = u"/pos/logs/"_s + kSyncRestaurant + u"/dev-a"_s;
        standin::Fault slow = standin::Fault::delay(800);
        slow.times = 1;
        _hosts->balancer().setFault(path, slow);

        QCoro::Task<> uploading = a.provider->uploadLogFile(true);
        QTRY_COMPARE(_hosts->balancer().requests(path).size(), 1);
        logi(u"during the upload"_s);
        LogHelper::instance().flush();
        runTask(std::move(uploading));

        QCOMPARE(server().logs().size(), 1);
        const QByteArray sent = gzip::decompress(server().logs().first().content).data;
        QVERIFY(sent.contains("before the upload"));
        QVERIFY(!sent.contains("during the upload"));
        QFile live(LogHelper::getFilePath());
        QVERIFY(live.open(QIODevice::ReadOnly));
        const QByteArray kept = live.readAll();
        QVERIFY(kept.contains("during the upload"));
        QVERIFY(!kept.contains("before the upload"));
        QCOMPARE(rows(u"pos_sync"_s, u"sync_type = 2"_s).size(), 1);
    }

    // A log the server does not keep waits for the next upload beside the
    // new lines, but neither it nor the live log outgrows its bound: the
    // oldest records go, the newest stay, round after round.
    void aLogTheServerDoesNotKeepStaysBounded()
    {
        Terminal a(u"dev-a"_s);
        LogHelper::instance().cleanFile();
        a.start();
        const QString path = u"/pos/logs/"_s + kSyncRestaurant + u"/dev-a"_s;
        _hosts->balancer().setFault(path, standin::Fault::jsonAnswer({{u"status"_s, u"error"_s}}));
        const QString copy
            = QFileInfo(LogHelper::getFilePath()).dir().filePath(u"log_upload/quelby_logs.txt"_s);
        const QString filler(1000, u'x');
        const int rounds = 6;
        for (int round = 0; round < rounds; ++round) {
            // More than the bound's half each round.
            for (int i = 0; i < 2500; ++i)
                logi(u"round %1 record %2 "_s.arg(round).arg(i) + filler);
            logi(u"the last record of round %1"_s.arg(round));
            LogHelper::instance().flush();
            QVERIFY(QFileInfo(LogHelper::getFilePath()).size() <= LogHelper::kMaxFileBytes);
            const qsizetype sent = _hosts->balancer().requests(path).size();
            runTask(a.provider->uploadLogFile(true));
            QCOMPARE(_hosts->balancer().requests(path).size(), sent + 1);
            QVERIFY(QFileInfo::exists(copy));
            QVERIFY(QFileInfo(copy).size() <= LogHelper::kMaxFileBytes);
        }
        QVERIFY(server().logs().isEmpty());
        QFile kept(copy);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray text = kept.readAll();
        QVERIFY(text.contains("the last record of round 5"));
        QVERIFY(!text.contains("round 0 record"));
        QVERIFY(text.startsWith("LogHelper: "));
        QVERIFY(rows(u"pos_sync"_s, u"sync_type = 2"_s).isEmpty());
    }

    // Each restaurant and kind keeps its latest synchronisation mark only,
    // whichever way it is written (a settings download, an orders round that
    // merged something, a log upload), and the latest is the one read back.
    void onlyTheLatestMarkOfEachKindIsKept()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        const auto mark = [](qint64 type, const QString &restaurant, qint64 date) {
            PosSync m;
            m.syncType = type;
            m.restaurantId = restaurant;
            m.userId = u"u-owner"_s;
            m.syncDate = date;
            return m;
        };
        for (qint64 date : {5000, 7000, 6000})
            runTask(SyncProvider::saveSync(mark(PosSync::kLogs, kSyncRestaurant, date)));
        runTask(SyncProvider::saveSync(mark(PosSync::kLogs, u"r-other"_s, 100)));
        const QList<Row> logs
            = rows(u"pos_sync"_s, u"sync_type = 2 AND restaurant_id = ?"_s, {kSyncRestaurant});
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs.first().value(u"sync_date"_s).toLongLong(), 7000);
        QCOMPARE(runTask(a.provider->getLastSync(PosSync::kLogs))->syncDate, 7000);
        QCOMPARE(rows(u"pos_sync"_s, u"sync_type = 2 AND restaurant_id = 'r-other'"_s).size(), 1);

        // Rounds that merge an order each: still one orders mark, the latest.
        for (int round = 0; round < 3; ++round) {
            insertOrder(1, 0, false);
            QVERIFY(a.sync());
        }
        const QList<Row> orders = rows(u"pos_sync"_s, u"sync_type = ?"_s, {PosSync::kOrders});
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders.first().value(u"sync_date"_s).toLongLong(), a.provider->lastSync()->syncDate);
        QCOMPARE(rows(u"pos_sync"_s, u"sync_type = ?"_s, {PosSync::kSettings}).size(), 1);
    }

    void offlineOrWithoutMarkNothingRuns()
    {
        Terminal a(u"dev-a"_s);
        // No settings download yet: no mark, so the orders synchronisation waits.
        QVERIFY(!a.sync());
        QVERIFY(_hosts->balancer().requests(kOrdersPath).isEmpty());
        QVERIFY(a.provider->serverError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSyncProvider)
#include "tst_sync_provider.moc"
