/*
 * Builds the sheets that picture the main bar and the lock light. The bars need data, so a world
 * first writes a restaurant, its settings and a waiter to the database, then makes four provider
 * trees that get the same session and have different synchronisation states forced on them at the
 * end. The sheet functions pick trees by index and wrap new widgets around them. The lock sheet
 * needs none of this and feeds its widgets plain values.
 */
#include "db/db.h"
#include "gallery.h"
#include "models/pos_config.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/pos_user.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "services/app_context.h"
#include "sheet_setup.h"
#include "sync/sync_provider.h"
#include "widget/back_bar.h"
#include "widget/lock_status.h"
#include "widget/main_bar.h"
#include "widget/sync_status_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

const QString kRestaurant = u"gallery-restaurant"_s;

// Lets the loaders started so far read their rows.
void drain()
{
    // One round is not enough for loaders that work in steps: an event delivered here may start
    // another query, which the next round waits for. Longer chains than four rounds are not
    // covered.
    for (int i = 0; i < 4; ++i) {
        QCoro::waitFor(DB::rawQuery({}, u"SELECT 1"_s));
        QCoreApplication::sendPostedEvents();
    }
}

// A restaurant with the floor plan, the wait list and quick waiter change on,
// a manager signed in and a waiter working the till, in a private database.
// Provider trees show the states of the synchronisation light: synced,
// offline, failed, and with lines kept twice.
struct BarWorld
{
    AppContext context;
    // The index carries the meaning: 0 synced, 1 offline, 2 failed, 3 with lines kept twice. The
    // sheet functions rely on this order.
    QList<ProviderTree *> trees;

    BarWorld()
    {
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Trattoria"_s;
        restaurant.languageApp = u"en"_s;
        PosExperimental switches;
        switches.queue = true;
        restaurant.experimental = switches;
        runToEnd(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        runToEnd(DB::insertRows(u"pos_config"_s,
            {{{u"id"_s, u"c1"_s}, {u"restaurant_id"_s, kRestaurant}, {u"show_floor_plan"_s, 1},
                {u"quick_waiter_change"_s, 1}}}));
        PosUser waiter(u"w1"_s, u"Valentina Moretti"_s, Role::waiter, 1);
        waiter.restaurantIds = {kRestaurant};
        runToEnd(DB::insertRows(u"pos_user"_s, {waiter.toJsonDB()}));

        PosSession session;
        session.id = u"u-manager"_s;
        session.roleId = Role::manager;
        session.token = u"gallery"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        session.deviceId = u"gallery-device"_s;

        for (int i = 0; i < 4; ++i) {
            ProviderTree::Options options;
            options.loadSession = false;
            options.syncIntervalMs = 3'600'000;
            auto *tree = new ProviderTree(options, sheetScope());
            // The pictures never synchronise.
            QObject::disconnect(&tree->session(), &SessionProvider::changed, tree, &ProviderTree::updateSync);
            trees.append(tree);
        }
        // Only the first tree saves the session and adds the waiter, whose id must match the
        // pos_user row inserted above.
        runToEnd(trees.first()->session().saveSession(session));
        QCoro::Task<bool> adding = trees.first()->session().addWaiter(u"w1"_s);
        QCoro::waitFor(std::move(adding));
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        for (ProviderTree *tree : std::as_const(trees)) {
            tree->restaurant().setSession(session);
            tree->restaurant().setLastSync(mark);
        }
        drain();
        // The results are dropped: the calls are there to start the loads, and the second drain
        // lets the rows arrive before a bar is made.
        for (ProviderTree *tree : std::as_const(trees)) {
            tree->restaurant().posConfig();
            tree->restaurant().waiters();
        }
        drain();
        // Forced after the last drain, so no event delivered by it can overwrite these states.
        trees[0]->sync().setStatusForTest(true, QString(), QString());
        trees[1]->sync().setStatusForTest(false, QString(), QString());
        trees[2]->sync().setStatusForTest(true, u"database_error"_s, QString());
        // Lines two tills changed while apart, named until seen.
        trees[3]->sync().setStatusForTest(true, QString(), QString());
        // The status equals that of tree 0; the lines kept twice are what sets this tree apart.
        trees[3]->sync().setTwoTillLinesForTest(
            {{.orderId = u"o-1"_s, .orderCode = u"T4-0012"_s, .lineId = u"l-1"_s, .lineName = u"Tiramisu"_s},
                {.orderId = u"o-2"_s,
                    .orderCode = u"T7-0031"_s,
                    .lineId = u"l-2"_s,
                    .lineName = u"Spaghetti alle vongole"_s}});
    }
};

BarWorld &world()
{
    return perSheet<BarWorld>();
}

QWidget *bars()
{
    BarWorld &w = world();
    return column(u"Main bar"_s,
        {new MainBar(w.context, *w.trees[0], u"orders"_s), new MainBar(w.context, *w.trees[1], u"tables"_s),
            new MainBar(w.context, *w.trees[2], u"history"_s)});
}

QWidget *twoTillBar()
{
    BarWorld &w = world();
    return column(u"Main bar"_s, {new MainBar(w.context, *w.trees[3], u"orders"_s)});
}

QWidget *lockRow(bool locked, bool held, const QString &caption)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    // The two flags are independent: isLocked with a lock means another device has it, a lock
    // without isLocked means this terminal does, and neither means no lock is held.
    LockStatus::LockValues values;
    values.isLocked = locked;
    if (held) {
        OrderLock lock;
        lock.time = u"2030-01-01T10:00:00Z"_s;
        values.orderLock = lock;
    }
    // Captured by value, since the widget can call this after lockRow has returned and its locals
    // are gone.
    layout->addWidget(new LockStatus([values] { return values; }));
    layout->addWidget(new QLabel(caption));
    layout->addStretch();
    return row;
}

QWidget *locks()
{
    return column(u"Lock status"_s,
        {new BackBar(
             u"Order 12"_s, QString(), [] {}, new LockStatus()),
            lockRow(true, true, u"locked by another device"_s), lockRow(false, false, u"no lock held"_s),
            lockRow(false, true, u"this terminal holds the lock"_s)});
}

} // namespace

QList<Sheet> barSheets()
{
    // The functions are listed, not called, so making the list does not build the world.
    return {
        alsoSmall({u"main_bar"_s, bars, {}}),
        {u"main_bar_two_tills"_s, twoTillBar, {}},
        {u"lock_status"_s, locks, {}},
    };
}

} // namespace quelby::gallery
