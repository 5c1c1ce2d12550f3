// The window thread's longest turn on the orders screen of a restaurant with
// 2,000 open orders of five lines (a tenth of them of earlier days, kitchen
// alerts here and there), at 1280 x 800, offscreen:
//  - first show: the screen built and shown on the store's list, its own
//    reload, layout and first paint;
//  - refresh, nothing changed: the list read again as after a sync round
//    that brought nothing;
//  - refresh, one order changed: the same after a change to the order on top
//    of the list (its status and change stamp);
//  - scroll to the end: the scroll bar taken to its end until the last order
//    is on screen, with what follows it.
// Each is measured in rounds; its floor is the longest turn of the same loop
// over the same time with nothing to do, in the same round. The value and the
// floor are the medians of the rounds. The goal: no turn over 50 ms.
#include "bench_median.h"
#include "db/db.h"
#include "goal_line.h"
#include "large_restaurant.h"
#include "longest_turn.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "run_task.h"
#include "screens/orders/order_list_item.h"
#include "screens/orders/orders_screen.h"
#include "services/app_context.h"
#include "turn_rounds.h"
#include "widget/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

using test::runTask;
namespace large = bench::large;

constexpr int kOpenOrders = 2000;
constexpr int kLinesPerOrder = 5;
constexpr int kRounds = 5; // or the first argument
constexpr double kGoalMs = 50;
// What follows an event the screen waits for (layout, paint, deletions)
// is given this long on the loop, inside the measure.
constexpr qint64 kTailMs = 150;
// Longest any step may take before the run is called broken.
constexpr qint64 kStepBoundMs = 120'000;

const QDateTime kNow(QDate(2024, 5, 1), QTime(20, 0, 0));

class StillClock final : public Clock
{
public:
    QDateTime now() const override { return kNow; }
};

QString stamp(const QDateTime &at)
{
    return at.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// Open orders of every type, each tenth of an earlier day, some with a
// customer's name or a comment, and lines that the kitchen has made ready or
// cancelled here and there.
void addOpenOrders()
{
    QList<Row> orders;
    QList<Row> lines;
    for (int o = 0; o < kOpenOrders; ++o) {
        PosOrder order(large::idText("0d000000", o + 1));
        order.restaurantId = large::kRestaurant;
        order.orderType = o % 4 == 1 ? 1 : o % 4 == 2 ? 2 : 0;
        order.tableId = order.orderType == 0 ? large::idText("7a000000", o % large::kTables + 1) : QString();
        order.clientName = order.orderType != 0 && o % 3 == 0 ? u"Customer %1"_s.arg(o) : QString();
        order.comment = o % 7 == 0 ? u"No onions, please"_s : QString();
        order.userId = large::kOwner;
        order.created = stamp(kNow.addSecs(-20 * (kOpenOrders - o) - (o % 10 == 0 ? 2 * 86400 : 0)));
        order.updated = order.created;
        order.syncDate = 1;
        orders.append(order.toJsonDB());
        for (int l = 0; l < kLinesPerOrder; ++l) {
            PosOrderItem line;
            line.restaurantId = large::kRestaurant;
            line.orderId = order.id;
            line.localId = order.id + u"-%1"_s.arg(l);
            line.name = u"Dish number %1 with a longer name"_s.arg((o * kLinesPerOrder + l) % 500);
            line.price = 5 + l;
            line.quantity = 1 + l % 2;
            line.split = 1;
            line.printed = true;
            line.statusKitchen = o % 9 == 0 && l == 0 ? OrderItemStatusKitchen::ready
                : o % 13 == 0 && l == 1               ? OrderItemStatusKitchen::cancelled
                                                      : OrderItemStatusKitchen::processing;
            lines.append(line.toJsonDB());
        }
    }
    runTask(DB::insertRows(u"pos_order"_s, orders));
    runTask(DB::insertRows(u"pos_order_item"_s, lines));
}

// Runs the loop until `ready` holds, then `kTailMs` more.
void spinUntil(const std::function<bool()> &ready)
{
    QElapsedTimer bound;
    bound.start();
    while (!ready()) {
        if (bound.elapsed() > kStepBoundMs)
            throw std::runtime_error("the orders screen never got where it was taken");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    bench::spin(nullptr, kTailMs);
}

struct World
{
    QTemporaryDir dir;
    StillClock clock;
    AppContext context;
    std::unique_ptr<ProviderTree> tree;
    OrdersProvider *store = nullptr;
    QString topOrder;
    QString lastOrder;
    int changes = 0;

    World()
    {
        DB::setDocumentsDirectory(dir.path());
        context.setClock(clock);
        QList<Row> tables;
        const QList<Row> areas = large::floorRows(tables);
        runTask(DB::insertRows(u"pos_restaurant"_s, large::restaurantRows()));
        runTask(DB::insertRows(u"pos_area"_s, areas));
        runTask(DB::insertRows(u"pos_table"_s, tables));
        runTask(DB::insertRows(u"pos_user"_s, large::staffRows()));
        addOpenOrders();

        ProviderTree::Options options;
        options.clock = &clock;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = std::make_unique<ProviderTree>(options);
        store = &OrdersProvider::addTo(*tree, clock);
        PosSession session;
        session.id = large::kOwner;
        session.roleId = Role::owner;
        session.token = u"bench"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = large::kRestaurant;
        tree->restaurant().setSession(session);
        runTask(tree->restaurant().getRestaurant());
        runTask(tree->restaurant().getOrderTypes());
        runTask(tree->restaurant().getTables());
        store->setSession(session);
        settle();
        runTask(store->getOrders());
        settle();
        const QList<PosOrder> &listed = store->orders();
        if (listed.size() != kOpenOrders || store->previousCount() <= 0)
            throw std::runtime_error("the orders list did not load");
        topOrder = listed[store->previousCount()].id;
        lastOrder = listed.last().id;
    }

    // What the store started without waiting (the kitchen alerts) ends
    // behind a few more jobs of the worker.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            runTask(DB::rawQuery({}, u"SELECT 1"_s));
            QCoreApplication::sendPostedEvents();
        }
    }

    // The order on top of the list changes, as another till's edit would
    // leave it.
    void changeTopOrder()
    {
        ++changes;
        runTask(DB::rawUpdate(u"UPDATE pos_order SET updated = ?, status_kitchen = ? WHERE id = ?"_s,
            {stamp(kNow.addSecs(changes)),
                enumCode(changes % 2 ? OrderStatusKitchen::processing : OrderStatusKitchen::ready),
                topOrder}));
    }
};

using bench::measureTurns;
using bench::TurnRounds;

// Whether the order's row is built and lies within the list's viewport.
bool onScreen(const OrdersScreen *screen, const QString &orderId)
{
    const OrderListItem *row = screen->row(orderId);
    if (!row || !row->isVisible())
        return false;
    const QWidget *viewport = screen->scrollArea()->viewport();
    const QRect at(row->mapTo(viewport, QPoint(0, 0)), row->size());
    return viewport->rect().intersects(at);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Theme::apply(app);
    const int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 50) : kRounds;
    World w;
    TurnRounds show {"longest window turn, orders screen first show (2,000 open orders)"};
    TurnRounds same {"longest window turn, orders screen refresh, nothing changed"};
    TurnRounds one {"longest window turn, orders screen refresh, one order changed"};
    TurnRounds scroll {"longest window turn, orders screen scroll to the end"};
    int built = 0;
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<OrdersScreen> screen;
        measureTurns(show, [&w, &screen] {
            QTimer::singleShot(0, [&w, &screen] {
                screen = std::make_unique<OrdersScreen>(w.context, *w.tree);
                screen->resize(1280, 800);
                screen->show();
            });
            spinUntil(
                [&screen, &w] { return screen && !screen->isBusy() && onScreen(screen.get(), w.topOrder); });
        });
        measureTurns(same, [&w] {
            runTask(w.store->getOrders());
            w.settle();
            bench::spin(nullptr, kTailMs);
        });
        w.changeTopOrder();
        measureTurns(one, [&w, &screen] {
            const QString before
                = screen->row(w.topOrder) ? screen->row(w.topOrder)->order().updated : QString();
            runTask(w.store->getOrders());
            spinUntil([&w, &screen, &before] {
                const OrderListItem *row = screen->row(w.topOrder);
                return row && row->order().updated != before && onScreen(screen.get(), w.topOrder);
            });
        });
        QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
        measureTurns(scroll, [&w, &screen, bar] {
            // The end moves while rows below are measured: the bar follows it.
            QMetaObject::Connection follow = QObject::connect(
                bar, &QScrollBar::rangeChanged, bar, [bar] { bar->setValue(bar->maximum()); });
            QTimer::singleShot(0, bar, [bar] { bar->setValue(bar->maximum()); });
            spinUntil([&w, &screen] { return onScreen(screen.get(), w.lastOrder); });
            QObject::disconnect(follow);
        });
        built = std::max(built, int(screen->rows().size()));
        screen.reset();
        bench::spin(nullptr, kTailMs);
    }
    std::printf("%d open orders of %d lines, orders screen at 1280 x 800; at most %d rows built; "
                "medians of %d rounds\n",
        kOpenOrders, kLinesPerOrder, built, rounds);
    for (const TurnRounds *m : {&show, &same, &one, &scroll})
        bench::printTurnRounds(*m, "the whole step", kGoalMs);
    return 0;
}
