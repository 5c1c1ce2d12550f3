#pragma once

#include "db/db.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_restaurant.h"
#include "models/pos_user.h"
#include "navigator_fixture.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "standin_hosts.h"
#include "sync/sync_provider.h"
#include "test_db_env.h"

#include <QVariantMap>

#include <memory>

namespace quelby::test {

// One terminal with the order engine on a private database, the stand-in
// server on 127.0.0.1 and a navigator window: what the order screen and the
// shared controls need to run against fixture orders.
class OrderTerminal
{
public:
    static inline const QString kRestaurant = QStringLiteral("r-order");
    // The restaurant signIn makes; a test may name one the stand-in knows.
    QString restaurantId = kRestaurant;

    explicit OrderTerminal(QSize size = QSize(1024, 768))
        : platform(env.documentsPath(), env.supportPath())
    {
        SessionProvider::forgetCurrent();
        platform.context.setClock(clock);
        ProviderTree::Options options;
        options.clock = &clock;
        options.syncIntervalMs = 3'600'000;
        options.loadSession = false;
        tree = std::make_unique<ProviderTree>(options);
        QObject::disconnect(
            &tree->session(), &SessionProvider::changed, tree.get(), &ProviderTree::updateSync);
        engine = &OrderProvider::addTo(*tree, clock);
        window = std::make_unique<NavigatorFixture>(size);
    }

    ~OrderTerminal()
    {
        window.reset();
        settle();
        SessionProvider::forgetCurrent();
    }

    // The restaurant, its settings (pos_config columns), its staff and a
    // signed-in account of the role.
    void signIn(Role role, const QVariantMap &config = {}, const QList<PosUser> &staff = {},
        const QString &country = QStringLiteral("ES"))
    {
        PosRestaurant restaurant;
        restaurant.id = restaurantId;
        restaurant.name = QStringLiteral("Uno");
        restaurant.currency = QStringLiteral("EUR");
        restaurant.country = country;
        restaurant.languageApp = QStringLiteral("en");
        insertRows(QStringLiteral("pos_restaurant"), {restaurant.toJsonDB()});
        Row configRow {
            {QStringLiteral("id"), QStringLiteral("c1")}, {QStringLiteral("restaurant_id"), restaurantId}};
        for (auto it = config.cbegin(); it != config.cend(); ++it)
            configRow.insert(it.key(), it.value());
        insertRows(QStringLiteral("pos_config"), {configRow});
        QList<Row> users;
        for (const PosUser &each : staff)
            users.append(each.toJsonDB());
        PosUser account(QStringLiteral("u-account"), QStringLiteral("Account"), role, 1);
        account.restaurantIds = {restaurantId};
        users.append(account.toJsonDB());
        insertRows(QStringLiteral("pos_user"), users);

        session = sessionFor(restaurantId);
        session.id = QStringLiteral("u-account");
        session.roleId = role;
        runTask(tree->session().saveSession(session));
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(syncMark(1));
        engine->setSession(session);
        drainLoads();
        tree->restaurant().posConfig();
        tree->restaurant().waiters();
        tree->restaurant().params();
        drainLoads();
    }

    // An open order of the type with the given lines (their kitchen status
    // as given); answers its id.
    QString addOrder(qint64 orderType, const QList<PosOrderItem> &lines = {}, const QString &clientId = {},
        const QString &tableId = QStringLiteral("t1"))
    {
        PosOrder order(newTimeUuid());
        order.restaurantId = restaurantId;
        order.tableId = tableId;
        order.orderType = orderType;
        order.clientId = clientId;
        order.code = QStringLiteral("A-1");
        order.created = QStringLiteral("2024-05-01 13:00:00");
        order.syncDate = 1700000000000;
        runTask(DB::insert(QStringLiteral("pos_order"), order.toJsonDB()));
        for (PosOrderItem line : lines) {
            line.orderId = order.id;
            line.restaurantId = restaurantId;
            if (line.localId.isEmpty())
                line.localId = newTimeUuid();
            runTask(DB::insert(QStringLiteral("pos_order_item"), line.toJsonDB()));
        }
        return order.id;
    }

    static PosOrderItem line(const QString &name, double price, qint64 quantity = 1,
        OrderItemStatusKitchen kitchen = OrderItemStatusKitchen::none)
    {
        PosOrderItem l(QStringLiteral("m-") + name, name, price, quantity, 1);
        l.statusKitchen = kitchen;
        return l;
    }

    // A line as the engine stores it: its quantity cut into the units that
    // bills and part payments are made of. (A line without them has no unit
    // to pay or share out.)
    static PosOrderItem unitLine(const QString &name, double price, qint64 quantity = 1,
        OrderItemStatusKitchen kitchen = OrderItemStatusKitchen::none)
    {
        PosOrderItem l = line(name, price, quantity, kitchen);
        l.prepareQtyParts();
        return l;
    }

    TestDbEnv env;
    StandinHosts hosts;
    FakeClock clock;
    FakePlatform platform;
    std::unique_ptr<ProviderTree> tree;
    OrderProvider *engine = nullptr;
    std::unique_ptr<NavigatorFixture> window;
    PosSession session;
};

} // namespace quelby::test
