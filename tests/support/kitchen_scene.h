/*
 * Fills the database with the rows a kitchen display test needs, for one restaurant. menu() writes
 * the categories and products, order() an order, and line() a line, which it builds with make()
 * and stores with write(). A test that needs an unusual line calls make(), changes the result and
 * passes it to write(). Lines name their order and product by id alone, and nothing here checks
 * that those exist.
 */
#pragma once

#include "db/db.h"
#include "models/pos_menu.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "run_task.h"

#include <QString>

namespace quelby::test {

// Orders and lines as the kitchen display reads them: a menu whose
// categories "cat1" and "cat2" send their products ("p1", "p1b", "opt" and
// "p2") to stations 1 and 2, and helpers writing orders and lines.
struct KitchenScene
{
    QString restaurant;
    // Stamped on orders as created and updated and on lines as the kitchen start; a change affects
    // what is made afterwards.
    QString start = QStringLiteral("2024-05-01 12:00:00");

    explicit KitchenScene(QString restaurantId)
        : restaurant(std::move(restaurantId))
    { }

    void menu() const
    {
        const auto entry = [this](const QString &id, const QString &parent, const QString &name, qint64 station,
                               bool option = false) {
            PosMenu m;
            m.id = id;
            m.restaurantId = restaurant;
            m.parentId = parent;
            m.name = name;
            m.stationId = station;
            m.isOption = option;
            m.price = 5;
            runTask(DB::insert(QStringLiteral("pos_menu"), m.toJsonDB()));
        };
        entry(QStringLiteral("cat1"), QString(), QStringLiteral("Kitchen food"), 1);
        entry(QStringLiteral("cat2"), QString(), QStringLiteral("Bar drinks"), 2);
        // Products carry station 0, so their station has to come from the category: "p1" belongs
        // to "cat1", which has station 1.
        entry(QStringLiteral("p1"), QStringLiteral("cat1"), QStringLiteral("Steak"), 0);
        entry(QStringLiteral("p1b"), QStringLiteral("cat1"), QStringLiteral("Salad"), 0);
        entry(QStringLiteral("opt"), QStringLiteral("cat1"), QStringLiteral("Sauce"), 0, true);
        entry(QStringLiteral("p2"), QStringLiteral("cat2"), QStringLiteral("Cider"), 0);
    }

    PosOrder order(const QString &id, qint64 type = 0, OrderStatus status = OrderStatus::isNew,
        OrderStatusKitchen kitchen = OrderStatusKitchen::processing) const
    {
        PosOrder o(id);
        o.restaurantId = restaurant;
        o.orderType = type;
        o.status = status;
        o.statusKitchen = kitchen;
        o.code = QStringLiteral("C-") + id;
        o.created = start;
        o.updated = start;
        o.syncDate = 1;
        runTask(DB::insert(QStringLiteral("pos_order"), o.toJsonDB()));
        // The caller gets the object as it was built; nothing is read back from the database after
        // the insert.
        return o;
    }

    // A top-level line (or an option when `parent` is given) on `menu`,
    // written at once.
    PosOrderItem line(const QString &orderId, const QString &localId, const QString &menuId,
        OrderItemStatusKitchen status, qint64 feed = 0, const QString &parent = {}, qint64 quantity = 1) const
    {
        PosOrderItem l = make(orderId, localId, menuId, status, feed, parent, quantity);
        write(l);
        return l;
    }

    // The same line, not written yet.
    PosOrderItem make(const QString &orderId, const QString &localId, const QString &menuId,
        OrderItemStatusKitchen status, qint64 feed = 0, const QString &parent = {}, qint64 quantity = 1) const
    {
        PosOrderItem l;
        l.restaurantId = restaurant;
        l.orderId = orderId;
        l.localId = localId;
        // Options point at their parent by local id: localId "l2" with parent "l1" hangs under
        // "l1", while an empty parent leaves the line at the top level.
        l.localParentId = parent;
        l.menuId = menuId;
        // The local id doubles as the name, so a line found by its name can be traced to its row.
        l.name = localId;
        l.price = 5;
        l.quantity = quantity;
        l.split = 1;
        l.statusKitchen = status;
        l.kitchenFeed = feed;
        l.kitchenStartDate = start;
        l.printed = true;
        l.sentToPrint = true;
        return l;
    }

    // Static because the line already carries its restaurant, so no scene is needed.
    static void write(const PosOrderItem &l) { runTask(DB::insert(QStringLiteral("pos_order_item"), l.toJsonDB())); }
};

} // namespace quelby::test
