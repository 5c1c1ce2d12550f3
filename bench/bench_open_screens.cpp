// Opening the screens and forms a waiter opens most, each from the screen he
// comes from, on the large restaurant (bench/large_restaurant.h) in a
// 1280x800 window: the order from the orders list and from the floor plan,
// the payment screen, the split-equal and split-by-person forms, the
// part-payment form, the line editor, the functions menu and the customer
// tab. Each is timed from the tap to the first painted frame of the new
// screen, on an order of 100 lines with an option each and, as its floor in
// the same round, on an order of one line with its option: the same screen's
// widgets built with nothing in them (the forms do not open on an order
// without lines). Rounds alternate the two orders so that a slower moment of
// a busy machine weighs on both; the value and the floor are the medians of
// the rounds, the ratio the median of the rounds' ratios. The goal: every
// screen under 50 ms.
#include "bench_median.h"
#include "goal_line.h"
#include "large_restaurant.h"
#include "order_terminal.h"
#include "providers/orders_provider.h"
#include "screen_probes.h"
#include "screens/app_routes.h"
#include "screens/functions/functions_list.h"
#include "screens/order/cart_footer.h"
#include "screens/order/order_actions.h"
#include "screens/order/order_bar.h"
#include "screens/order/order_item_form.h"
#include "screens/order/order_screen.h"
#include "screens/order/part_payment_form.h"
#include "screens/order/split_equal_form.h"
#include "screens/order/split_person_form.h"
#include "screens/order/tab_customer.h"
#include "screens/order/tab_receipt.h"
#include "screens/orders/order_list_item.h"
#include "screens/orders/orders_screen.h"
#include "screens/payment/payment_screen.h"
#include "screens/tables/floor_plan.h"
#include "screens/tables/table_item.h"
#include "screens/tables/table_list_item.h"
#include "screens/tables/tables_screen.h"
#include "widget/bar_tab_button.h"
#include "widget/functions_button.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/tables_screen_arg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kLines = 100;
constexpr int kRounds = 5;
constexpr double kGoalMs = 50;
const QString kBigTable = bench::large::idText("7a000000", 1);
// Both tables stand in the first area, which the floor plan shows first.
const QString kSmallTable = bench::large::idText("7a000000", 1 + bench::large::kAreas);

// An open order of the table: `lines` lines of a dish with an option each,
// sent to the kitchen.
QString addOpenOrder(OrderTerminal &t, const QString &tableId, int lines, const QString &code)
{
    PosOrder order(newTimeUuid());
    order.restaurantId = t.restaurantId;
    order.tableId = tableId;
    order.code = code;
    order.created = t.clock.now().addSecs(-600).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    order.updated = order.created;
    order.syncDate = 1700000000000;
    runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
    QList<Row> rows;
    for (int i = 0; i < lines; ++i) {
        const int dish = bench::large::kCategories + i * 7 % 1900;
        PosOrderItem line(bench::large::idText("7e000000", dish + 1),
            u"Dish number %1 with a longer name"_s.arg(dish), 5 + dish % 30, 1 + i % 3, 1);
        line.orderId = order.id;
        line.restaurantId = t.restaurantId;
        line.localId = newTimeUuid();
        line.menuParentId = bench::large::idText("7e000000", dish % bench::large::kCategories + 1);
        line.printed = true;
        line.statusKitchen = OrderItemStatusKitchen::processing;
        line.prepareQtyParts();
        PosOrderItem option(
            bench::large::idText("7e000000", bench::large::kCategories + (dish + 1) % 1900 + 1),
            u"Extra sauce"_s, 0.5, line.quantity, 1);
        option.orderId = order.id;
        option.restaurantId = t.restaurantId;
        option.localId = newTimeUuid();
        option.localParentId = line.localId;
        option.printed = true;
        option.statusKitchen = OrderItemStatusKitchen::processing;
        option.prepareQtyParts();
        rows << line.toJsonDB() << option.toJsonDB();
    }
    runTask(DB::insertRows(u"pos_order_item"_s, rows));
    return order.id;
}

// The restaurant's menu, floor, staff and past orders; the restaurant and
// the session are those the terminal signs in with.
void fillRestaurant()
{
    for (const auto &[table, rows] : bench::large::rowsByTable()) {
        if (table != u"pos_restaurant"_s && table != u"pos_session"_s)
            runTask(DB::insertRows(table, rows));
    }
}

// Waits, delivering events, until `ready` holds; false after 10 seconds.
bool waitFor(const std::function<bool()> &ready)
{
    QElapsedTimer timer;
    timer.start();
    while (!ready()) {
        if (timer.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

// The first frame of what shows the widget: its window, laid out and painted.
void paintFrame(QWidget *shown)
{
    QCoreApplication::sendPostedEvents();
    QWidget *window = shown->window();
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    window->render(&image);
    if (image.isNull())
        throw std::runtime_error("no frame painted");
}

template <class T> T *shownAnywhere()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (!w->isVisible())
            continue;
        if (T *found = shownChild<T>(w))
            return found;
    }
    return nullptr;
}

void click(QWidget *control)
{
    if (!control)
        throw std::runtime_error("nothing to tap");
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 2));
}

struct World
{
    OrderTerminal t {QSize(1280, 800)};
    QString big;
    QString small;

    World()
    {
        OrdersProvider &list = OrdersProvider::addTo(*t.tree, t.clock);
        t.restaurantId = bench::large::kRestaurant;
        fillRestaurant();
        big = addOpenOrder(t, kBigTable, kLines, u"B-1"_s);
        small = addOpenOrder(t, kSmallTable, 1, u"S-1"_s);
        QList<Row> payments;
        for (const PosPaymentMethod method : {PosPaymentMethod::cash, PosPaymentMethod::card}) {
            payments.append({{u"id"_s, qint64(payments.size() + 1)}, {u"restaurant_id"_s, t.restaurantId},
                {u"payment_method"_s, enumCode(method)}, {u"name"_s, u"Method %1"_s.arg(payments.size() + 1)},
                {u"display_pos"_s, 1}});
        }
        runTask(DB::insertRows(u"pos_payment_type"_s, payments));
        t.signIn(Role::manager);
        list.setSession(t.session);
        AppRoutes::registerAll(*navigator(), t.platform.context, *t.tree);
    }

    Navigator *navigator() const { return t.window->get(); }

    void go(const QString &route, const std::any &arg = {})
    {
        runTask(navigator()->clearStackAndGo(route, arg));
        settle();
    }

    // Back to a bare page with every overlay closed and every load ended.
    void reset()
    {
        runTask(navigator()->clearStackAndGoToPage(new QWidget));
        settle();
        drainLoads();
        settle();
    }

    OrderScreen *orderScreen() const { return qobject_cast<OrderScreen *>(navigator()->currentPage()); }

    bool orderShown(const QString &id) const
    {
        OrderScreen *screen = orderScreen();
        return screen && !screen->loading() && t.engine->order() && t.engine->order()->id == id;
    }

    // The order screen of the order, loaded, as the source of a form.
    void openOrder(const QString &id)
    {
        go(routes::order,
            OrderScreenArg {.id = id, .tableId = id == big ? kBigTable : kSmallTable, .tab = {}});
        if (!waitFor([this, id] { return orderShown(id); }))
            throw std::runtime_error("the order did not open");
        settle();
    }

    void pressAction(OrderActions::Item item)
    {
        auto *actions = shownChild<OrderActions>(orderScreen());
        if (!actions)
            throw std::runtime_error("no order actions");
        actions->open();
        for (const OrderActions::Entry &entry : actions->entries()) {
            if (entry.item == item) {
                actions->press(entry);
                return;
            }
        }
        throw std::runtime_error("no such action");
    }

    void pressSplit(bool equally)
    {
        pressAction(OrderActions::Item::split);
        auto *actions = shownChild<OrderActions>(orderScreen());
        const QList<OrderActions::Entry> entries = actions->entries();
        const OrderActions::Entry &entry = entries.at(equally ? entries.size() - 1 : entries.size() - 2);
        actions->press(entry);
    }
};

// One screen: how to reach the screen it is opened from (untimed), the tap,
// and what tells that the new screen is there (the widget to paint).
struct Scenario
{
    const char *name;
    std::function<void(World &, const QString &)> source;
    std::function<void(World &, const QString &)> tap;
    std::function<QWidget *(World &, const QString &)> shown;
};

std::vector<Scenario> scenarios()
{
    const auto fromOrder = [](World &w, const QString &id) { w.openOrder(id); };
    const auto orderPage = [](World &w, const QString &id) -> QWidget * {
        return w.orderShown(id) ? w.orderScreen() : nullptr;
    };
    return {
        {"order, from the orders list",
            [](World &w, const QString &id) {
                w.go(routes::orders);
                auto *list = qobject_cast<OrdersScreen *>(w.navigator()->currentPage());
                if (!waitFor([list, id] {
                        const auto rows = list->rows();
                        return std::any_of(rows.cbegin(), rows.cend(),
                            [id](OrderListItem *row) { return row->order().id == id; });
                    }))
                    throw std::runtime_error("the order is not on the list");
                settle();
            },
            [](World &w, const QString &id) {
                auto *list = qobject_cast<OrdersScreen *>(w.navigator()->currentPage());
                for (OrderListItem *row : list->rows()) {
                    if (row->order().id == id) {
                        click(row);
                        return;
                    }
                }
            },
            orderPage},
        {"order, from the floor plan",
            [](World &w, const QString &) {
                w.go(routes::tables, TablesScreenArg {});
                auto *tables = qobject_cast<TablesScreen *>(w.navigator()->currentPage());
                if (!waitFor(
                        [tables] { return !tables->isLoading() && tables->floorPlan()->item(kBigTable); }))
                    throw std::runtime_error("the floor plan did not load");
                settle();
            },
            [](World &w, const QString &id) {
                auto *tables = qobject_cast<TablesScreen *>(w.navigator()->currentPage());
                const QString table = id == w.big ? kBigTable : kSmallTable;
                QWidget *item = tables->floorPlan()->item(table);
                click(item && item->isVisible() ? item : static_cast<QWidget *>(tables->row(table)));
            },
            orderPage},
        {"payment screen, from the order", fromOrder,
            [](World &w, const QString &) {
                auto *receipt = shownChild<TabReceipt>(w.orderScreen());
                click(receipt ? receipt->footer()->mainButton() : nullptr);
            },
            [](World &w, const QString &) -> QWidget * {
                auto *screen = qobject_cast<PaymentScreen *>(w.navigator()->currentPage());
                return screen && !screen->loading() && screen->form() ? screen : nullptr;
            }},
        {"split equally, from the order's actions", fromOrder,
            [](World &w, const QString &) { w.pressSplit(true); },
            [](World &, const QString &) -> QWidget * { return shownAnywhere<SplitEqualForm>(); }},
        {"split by person, from the order's actions", fromOrder,
            [](World &w, const QString &) { w.pressSplit(false); },
            [](World &, const QString &) -> QWidget * { return shownAnywhere<SplitPersonForm>(); }},
        {"part payment, from the order's actions", fromOrder,
            [](World &w, const QString &) { w.pressAction(OrderActions::Item::partPayment); },
            [](World &, const QString &) -> QWidget * { return shownAnywhere<PartPaymentForm>(); }},
        {"line editor, from the cart", fromOrder,
            [](World &w, const QString &) {
                auto *receipt = shownChild<TabReceipt>(w.orderScreen());
                const auto rows = receipt ? receipt->rows() : QList<CartItemDismissable *>();
                click(rows.isEmpty() ? nullptr : rows.first()->row());
            },
            [](World &w, const QString &) -> QWidget * {
                auto *receipt = shownChild<TabReceipt>(w.orderScreen());
                return receipt && receipt->editedLine() ? shownChild<OrderItemForm>(w.orderScreen())
                                                        : nullptr;
            }},
        {"functions menu, from the order", fromOrder,
            [](World &w, const QString &) { click(shownChild<FunctionsButton>(w.orderScreen())); },
            [](World &, const QString &) -> QWidget * {
                FunctionsList *list = shownAnywhere<FunctionsList>();
                return list && list->tile(FunctionsList::Tile::settings) ? list : nullptr;
            }},
        {"customer tab, from the order", fromOrder,
            [](World &w, const QString &) {
                for (BarTabButton *button : w.orderScreen()->bar()->tabButtons()) {
                    if (button->accessibleName() == u"Customer"_s) {
                        click(button);
                        return;
                    }
                }
                throw std::runtime_error("no customer tab");
            },
            [](World &w, const QString &) -> QWidget * { return shownChild<TabCustomer>(w.orderScreen()); }},
    };
}

// Seconds from the tap to the first frame of the screen.
double openOnce(World &w, const Scenario &s, const QString &orderId)
{
    s.source(w, orderId);
    QElapsedTimer timer;
    timer.start();
    s.tap(w, orderId);
    QWidget *shown = nullptr;
    if (!waitFor([&] { return (shown = s.shown(w, orderId)) != nullptr; }))
        throw std::runtime_error(std::string(s.name) + ": the screen did not open (on "
            + Navigator::routeName(w.navigator()->currentPage()).toStdString() + ")");
    paintFrame(shown);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    w.reset();
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int failed = 0;
    try {
        World world;
        const std::vector<Scenario> all = scenarios();
        // A word on the command line runs only the screens whose name holds it.
        const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
        for (const Scenario &s : all) {
            if (!only.isEmpty() && !QString::fromLatin1(s.name).contains(only))
                continue;
            std::vector<double> values;
            std::vector<double> floors;
            std::vector<double> ratios;
            try {
                openOnce(world, s, world.big); // the first opening builds what is kept; not counted
                for (int round = 0; round < kRounds; ++round) {
                    const double floor = openOnce(world, s, world.small);
                    const double value = openOnce(world, s, world.big);
                    floors.push_back(floor * 1000);
                    values.push_back(value * 1000);
                    ratios.push_back(value / floor);
                }
            } catch (const std::exception &e) {
                std::fprintf(stderr, "bench_open_screens: %s\n", e.what());
                std::printf("%s: not measured (%s)\n", s.name, e.what());
                ++failed;
                world.reset();
                continue;
            }
            const double value = bench::median(values);
            const double floor = bench::median(floors);
            std::printf(
                "%s: %.1f ms on %d lines, floor %.1f ms on one line, ratio %.2f (median of %d rounds); "
                "goal under %.0f ms: %s\n",
                s.name, value, kLines, floor, bench::median(ratios), kRounds, kGoalMs,
                value < kGoalMs ? "met" : "missed");
            std::printf("@goal\t%s\t%.1f ms\t%.1f ms\t%.2f\tunder 50 ms\t%s\n", s.name, value, floor,
                bench::median(ratios), value < kGoalMs ? "met" : "missed");
            std::fflush(stdout);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_open_screens: %s\n", e.what());
        DB::close();
        return 1;
    }
    DB::close();
    return failed ? 1 : 0;
}
