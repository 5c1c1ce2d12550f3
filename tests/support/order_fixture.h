#pragma once

#include "db/db.h"
#include "fake_clock.h"
#include "models/pos_menu.h"
#include "models/pos_order.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_tax_data.h"
#include "orders/order_provider.h"
#include "standin_hosts.h"
#include "test_db_env.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quelby::test {

// A tax of one kind at a percent, named "Tax <id>".
PosTaxData tax(qint64 id, TaxType type, double percent);

// A product of a restaurant's menu under the category "cat-1".
PosMenu menuEntry(const QString &restaurantId, const QString &id, const QString &name, double price,
    QList<PosTaxData> taxes = {});

// A manager's session of a day on device "dev-a".
PosSession managerSession(const QString &restaurantId, const QString &token);

// The rows of a table in the order they were written.
QList<Row> tableRows(const QString &table, const QString &where = {}, const QVariantList &args = {});

// The engine's open order as text (lines, options, components, the order
// row, totals, taxes, bill parts, invoices and customer), sorted so that a
// difference between memory and a reload names itself.
QStringList stateOf(const OrderProvider &engine);

// The order engine on a private database, for one restaurant and one open
// order of table "t1": a manager's session on device "dev-a", the stand-in
// server on 127.0.0.1 when asked for, and a clock the test drives. A test
// starts it in init() and stops it in cleanup().
class OrderFixture
{
public:
    static inline const QString kDevice = QStringLiteral("dev-a");

    OrderFixture(QString restaurantId, QString token, bool withServer = true);
    ~OrderFixture();
    void start();
    // Lets the loads started without waiting end, then lets go of the
    // engine, the database and the server.
    void stop();
    OrderFixture(const OrderFixture &) = delete;
    OrderFixture &operator=(const OrderFixture &) = delete;

    PosSession session() const;
    // Writes the restaurant (integration "menu order"), edited first.
    void storeRestaurant(const std::function<void(PosRestaurant &)> &edit = {});
    // Writes an open order of table "t1" created on 2024-05-01 13:00,
    // edited first.
    QString storeOrder(qint64 orderType = 0, const std::function<void(PosOrder &)> &edit = {});
    // A new engine with the session, loading the fixture's order.
    void openEngine();
    // The engine loads the fixture's order again.
    void reload();
    // What a second engine loads of the fixture's order.
    QStringList reloadedState() const;
    Row orderRow() const;
    // The events the stand-in received on the restaurant's edit locks.
    QStringList lockEvents() const;
    QString lockPath() const;

    const QString restaurantId;
    const QString token;
    const bool withServer;
    std::unique_ptr<StandinHosts> hosts;
    std::unique_ptr<TestDbEnv> env;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<OrderProvider> engine;
    QString orderId;
};

} // namespace quelby::test
