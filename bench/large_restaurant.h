/*
 * Builds the rows of a made-up restaurant in memory and leaves inserting them to the caller. The
 * builders share no state: they refer to each other's rows through ids that idText derives from
 * running numbers, so an order can name a table, a staff member or a dish without looking it up.
 * The price is that number ranges and formulas must agree between builders, above all between
 * menuEntries and orderRows. rowsByTable runs the builders at their default sizes and groups the
 * results by table name. Order and line ids and the dates differ from run to run.
 */
#pragma once

// The large restaurant of the benchmarks: 2,000 menu entries in 40
// categories, 200 tables in 10 areas, 100 staff and 20,000 paid orders of the
// last weeks with three lines and an invoice each, as rows for the database.
#include "models/helpers/uuid_gen.h"
#include "models/pos_area.h"
#include "models/pos_invoice.h"
#include "models/pos_menu.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_table.h"
#include "models/pos_user.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <map>

namespace quelby::bench::large {

using namespace Qt::StringLiterals;

inline const QString kRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4b01"_s;
// Must stay equal to idText("b1000000", 1): staffRows stores the first user under this constant,
// while orderRows reaches the same user through idText for orders 0, 100, 200 and so on.
inline const QString kOwner = u"b1000000-0000-4000-8000-000000000001"_s;
// Counts the categories too: 40 categories and 1,960 products. orderRows picks its dishes by this
// constant, so a smaller menu passed to the database would leave lines naming dishes that are not
// there.
constexpr int kMenuEntries = 2000;
constexpr int kCategories = 40;
constexpr int kTables = 200;
constexpr int kAreas = 10;
constexpr int kStaff = 100;
constexpr int kOrders = 20000;
constexpr int kLinesPerOrder = 3;

// Pads n with zeros to twelve decimal digits, so a prefix of eight hex digits gives a text of UUID
// shape: "7e000000" and 41 give 7e000000-0000-4000-8000-000000000041. Callers number from 1, one
// above their loop index.
inline QString idText(const char *prefix, int n)
{
    return u"%1-0000-4000-8000-%2"_s.arg(QString::fromLatin1(prefix)).arg(n, 12, 10, QChar(u'0'));
}

inline QList<Row> restaurantRows()
{
    PosRestaurant r;
    r.id = kRestaurant;
    r.name = u"Benchmark Grill"_s;
    r.uniqName = u"benchmark-grill"_s;
    r.currency = u"EUR"_s;
    return {r.toJsonDB()};
}

// The menu's categories and `entries` entries in all: products, and with
// `options` that many options of the products (the last entries), each in
// one of `dictionary` option groups and taxed as the products are sold.
inline QList<PosMenu> menuEntries(int entries = kMenuEntries, int options = 0, int dictionary = 40)
{
    QList<PosMenu> menu;
    const QString root = u"00000000-0000-0000-0000-000000000000"_s;
    for (int c = 0; c < kCategories; ++c) {
        PosMenu category;
        category.id = idText("7e000000", c + 1);
        category.restaurantId = kRestaurant;
        category.parentId = root;
        category.num = c + 1;
        category.name = u"Category %1"_s.arg(c + 1);
        category.color = u"#4CAF50"_s;
        category.delivery = true;
        menu.append(category);
    }
    // Categories count towards `entries`: 2,000 entries with 100 options leave indexes 40 to 1899
    // for products and 1900 to 1999 for options.
    const int products = entries - options;
    for (int i = kCategories; i < products; ++i) {
        PosMenu product;
        product.id = idText("7e000000", i + 1);
        product.restaurantId = kRestaurant;
        // Deals the products out to the categories in turn: index 40 goes to category 1, index 41
        // to category 2, index 80 to category 1 again.
        product.parentId = idText("7e000000", i % kCategories + 1);
        product.plu = QString::number(1000 + i);
        product.num = i;
        product.name = u"Dish number %1 with a longer name"_s.arg(i);
        product.nameEs = u"Plato número %1"_s.arg(i);
        product.price = 5 + (i % 30);
        product.productType = 1;
        product.isProduct = true;
        product.delivery = true;
        product.color = u"#4CAF50"_s;
        product.stationId = 1 + i % 2;
        // Set on every product as soon as there are options at all, even when there are too few
        // options to go round.
        product.withOption = options > 0;
        menu.append(product);
    }
    PosTaxData tax;
    tax.id = 1;
    tax.name = u"IVA"_s;
    tax.percent = 10;
    // Starting no lower than kCategories keeps option ids off the category ids when `options`
    // leaves no room for products.
    for (int i = std::max(products, kCategories); i < entries; ++i) {
        PosMenu option;
        option.id = idText("7e000000", i + 1);
        option.restaurantId = kRestaurant;
        // Wraps over the products only: with 1,900 as `products`, option 1900 gives 1900 % 1860 =
        // 40 and so the product with number 81. The lower bound of 1 avoids a modulo by zero when
        // there are no products.
        option.parentId = idText("7e000000", kCategories + i % std::max(1, products - kCategories) + 1);
        option.num = i;
        option.name = u"Extra side %1"_s.arg(i);
        option.price = 5 + (i % 30);
        option.plu = QString::number(1000 + i);
        option.color = u"#4CAF50"_s;
        option.delivery = true;
        option.isOption = true;
        // Groups run from 1 to `dictionary`, which must not be 0 when options are asked for.
        option.dictionaryCategoryId = 1 + i % dictionary;
        option.taxData = {tax};
        menu.append(option);
    }
    return menu;
}

inline QList<Row> menuRows(int entries = kMenuEntries)
{
    QList<Row> rows;
    for (const PosMenu &entry : menuEntries(entries))
        rows.append(entry.toJsonDB());
    return rows;
}

// Returns the areas and appends the tables to `tables`, which is not cleared first. Tables go to
// the areas in turn, so each area gets 20.
inline QList<Row> floorRows(QList<Row> &tables)
{
    QList<Row> areas;
    for (int a = 0; a < kAreas; ++a) {
        PosArea area;
        area.id = idText("7b000000", a + 1);
        area.restaurantId = kRestaurant;
        area.code = u"A%1"_s.arg(a + 1);
        area.num = a + 1;
        area.name = u"Area %1"_s.arg(a + 1);
        areas.append(area.toJsonDB());
    }
    for (int t = 0; t < kTables; ++t) {
        PosTable table;
        table.id = idText("7a000000", t + 1);
        table.restaurantId = kRestaurant;
        table.num = t + 1;
        table.name = u"T%1"_s.arg(t + 1);
        table.code = QString::number(t + 1);
        table.areaId = idText("7b000000", t % kAreas + 1);
        table.x = 20 + (t % 10) * 100;
        table.y = 20 + ((t / 10) % 2) * 100;
        table.width = 80;
        table.height = 80;
        tables.append(table.toJsonDB());
    }
    return areas;
}

inline QList<Row> staffRows()
{
    QList<Row> rows;
    for (int s = 0; s < kStaff; ++s) {
        // Gives one owner, 4 managers, 75 waiters and 20 kitchen staff.
        const Role role = s == 0 ? Role::owner
            : s < 5              ? Role::manager
            : s < 80             ? Role::waiter
                                 : Role::kitchen;
        PosUser user(s == 0 ? kOwner : idText("b1000000", s + 1), u"Staff member %1"_s.arg(s + 1), role, 1);
        user.pin = u"%1"_s.arg(1000 + s);
        rows.append(user.toJsonDB());
    }
    return rows;
}

// 20,000 paid orders of the last weeks, each with its lines and invoice.
inline void orderRows(QList<Row> &orders, QList<Row> &lines, QList<Row> &invoices)
{
    const QDateTime start = QDateTime::currentDateTime().addDays(-60);
    for (int o = 0; o < kOrders; ++o) {
        // One order every 240 seconds: 20,000 of them span about 55.6 days, so the last lies some
        // four days back. Beyond 21,600 orders the dates would run into the future.
        const QString created = start.addSecs(o * 240).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        PosOrder order(newTimeUuid());
        order.restaurantId = kRestaurant;
        order.tableId = idText("7a000000", o % kTables + 1);
        order.userId = idText("b1000000", o % kStaff + 1);
        order.code = u"B-%1"_s.arg(o + 1);
        order.status = OrderStatus::paidSynced;
        order.created = created;
        order.updated = created;
        order.syncDate = 1;
        orders.append(order.toJsonDB());
        double total = 0;
        for (int l = 0; l < kLinesPerOrder; ++l) {
            // Walks through the products and skips the categories. Name, price and id repeat the
            // formulas of menuEntries, so a change there belongs here too. Order 0 takes dishes
            // 40, 41 and 42 at 15, 16 and 17 in quantities 1, 2 and 1, a total of 64.
            const int dish = kCategories + (o * kLinesPerOrder + l) % (kMenuEntries - kCategories);
            PosOrderItem line(idText("7e000000", dish + 1), u"Dish number %1 with a longer name"_s.arg(dish),
                5 + dish % 30, 1 + l % 2, 1);
            // Unique over all orders: order 0 has 1 to 3, order 1 has 4 to 6.
            line.id = o * kLinesPerOrder + l + 1;
            line.localId = newTimeUuid();
            line.orderId = order.id;
            line.restaurantId = kRestaurant;
            line.created = created;
            total += line.price * double(line.quantity);
            lines.append(line.toJsonDB());
        }
        PosInvoice invoice
            = PosInvoice::makeNew(kRestaurant, order.tableId, order.id, order.userId, 0, created);
        invoice.amount = total;
        invoice.paymentMethod = o % 3 == 0 ? PosPaymentMethod::cash : PosPaymentMethod::card;
        invoice.syncDate = 1;
        invoices.append(invoice.toJsonDB());
    }
}

inline QList<Row> sessionRows()
{
    PosSession session;
    session.id = kOwner;
    session.name = u"Staff member 1"_s;
    session.email = u"owner@benchmark.test"_s;
    session.roleId = Role::owner;
    session.token = u"benchmark-token"_s;
    // Seconds since the epoch, a year from the moment the rows are built.
    session.expires = QDateTime::currentSecsSinceEpoch() + 365 * 86400;
    session.status = 1;
    session.restaurantId = kRestaurant;
    session.deviceId = u"benchmark-device"_s;
    return {writeRow(session)};
}

// Every table's rows of the restaurant, its signed-in session among them.
inline std::map<QString, QList<Row>> rowsByTable()
{
    QList<Row> tables;
    // Has to run before the map is built, because it also fills `tables`.
    const QList<Row> areas = floorRows(tables);
    QList<Row> orders;
    QList<Row> lines;
    QList<Row> invoices;
    orderRows(orders, lines, invoices);
    // The map iterates by table name, not in the order written here: pos_invoice comes before
    // pos_order, so a caller that needs parents first must choose the order itself.
    return {{u"pos_restaurant"_s, restaurantRows()}, {u"pos_menu"_s, menuRows()}, {u"pos_area"_s, areas},
        {u"pos_table"_s, tables}, {u"pos_user"_s, staffRows()}, {u"pos_session"_s, sessionRows()},
        {u"pos_order"_s, orders}, {u"pos_order_item"_s, lines}, {u"pos_invoice"_s, invoices}};
}

} // namespace quelby::bench::large
