// The online orders list with 300 polled orders:
//  - floor: reading the server's answer (JSON text to the list of orders),
//    the part of a poll that comes before the screen;
//  - first list: the orders screen (1280 px, offscreen) taking the 300
//    summaries into an empty list, with its layout pass and one paint;
//  - next poll: the same list again with one order changed.
// The summary prints each median beside the floor measured in the same run
// (goal: the list within one 16 ms frame after parsing).
//
// The online order history, at the most orders an answer brings (2,000) and
// at ten times that:
//  - floor: reading the answer's orders into records (parsed JSON to
//    OrderOut), the part that grows with the list whatever the screen does;
//  - opened: the window's turn from the answer to the first frame: the
//    records taken up to the bound, the summaries, the screen with its list
//    and one paint (goal: under 50 ms at 2,000 orders); at 20,000 the list
//    is given whole, past the bound, to show how the screen grows.
#include "bench_median.h"
#include "goal_line.h"
#include "models/api/order.h"
#include "models/api/order_full_list.h"
#include "models/helpers/json.h"
#include "network/api_reply.h"
#include "network/network.h"
#include "providers/provider_tree.h"
#include "screens/online/history_api_screen.h"
#include "screens/online/orders_api_screen.h"
#include "sync/order_polling.h"
#include "sync/sync_provider.h"
#include "widget/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <vector>

using namespace quelby;
using quelby::bench::median;
using namespace Qt::StringLiterals;

namespace {

constexpr int kOrders = 300;

std::vector<double> &parseTimes()
{
    static std::vector<double> t;
    return t;
}
std::vector<double> &firstTimes()
{
    static std::vector<double> t;
    return t;
}
std::vector<double> &nextTimes()
{
    static std::vector<double> t;
    return t;
}

// The answer of the order history with `count` orders, the first ten of
// the current day.
JsonObject historyAnswer(int count)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        items.append(QJsonObject {{u"id"_s, u"order-%1"_s.arg(i)}, {u"table_id"_s, u"table-%1"_s.arg(i % 40)},
            {u"code"_s, u"A-%1"_s.arg(i, 5, 10, QChar(u'0'))}, {u"order_number"_s, i}, {u"status"_s, i % 9},
            {u"payment_method"_s, 1 + i % 2}, {u"order_type"_s, i % 3},
            {u"created"_s, u"2024-05-%1 12:40:00"_s.arg(1 + (i / 200) % 28, 2, 10, QChar(u'0'))},
            {u"start_time"_s, u"12:40"_s}, {u"time_ago"_s, i % 90}, {u"items_count"_s, i % 7},
            {u"today"_s, i < 10}, {u"copy"_s, false}});
    }
    return json::parseObject(QJsonDocument(
        QJsonObject {{u"status"_s, u"ok"_s},
            {u"items"_s, items}}).toJson(QJsonDocument::Compact));
}

struct HistoryTimes
{
    std::vector<double> floor;
    std::vector<double> opened;
};

HistoryTimes &historyTimes(int count)
{
    static HistoryTimes small;
    static HistoryTimes large;
    return count > 2000 ? large : small;
}

QByteArray answerText()
{
    QJsonArray items;
    for (int i = 0; i < kOrders; ++i) {
        items.append(QJsonObject {{u"id"_s, u"order-%1"_s.arg(i)}, {u"table_id"_s, u"table-%1"_s.arg(i % 40)},
            {u"code"_s, u"A-%1"_s.arg(i, 4, 10, QChar(u'0'))}, {u"order_number"_s, i}, {u"status"_s, i % 3},
            {u"status_kitchen"_s, 0}, {u"payment_method"_s, 1 + i % 2}, {u"order_type"_s, i % 3},
            {u"created"_s, u"01-05-2024 12:40"_s}, {u"start_time"_s, u"12:40"_s}, {u"time_ago"_s, i % 90},
            {u"items_count"_s, i % 7}, {u"today"_s, true}, {u"copy"_s, false}, {u"comment"_s, QString()}});
    }
    return QJsonDocument(
        QJsonObject {{u"status"_s, u"ok"_s}, {u"items"_s, items}, {u"totals"_s, QJsonObject()}})
        .toJson(QJsonDocument::Compact);
}

// The summaries the poll makes of the answer's orders on the orders tab.
QList<Order> summaries(const OrderFullList &answer)
{
    QList<Order> orders;
    orders.reserve(answer.items.size());
    for (const OrderOut &out : answer.items) {
        Order o;
        o.title = out.tableId;
        o.startTime = out.startTime;
        o.timeText = QString::number(out.timeAgo) + u" "_s;
        o.itemsCount = out.itemsCount;
        o.status = out.status == 0 ? OrderStatus::isNew : OrderStatus::ready2pay;
        o.paymentMethod = out.paymentMethod == 1 ? PosPaymentMethod::cash : PosPaymentMethod::card;
        o.id = out.id;
        o.tableId = out.tableId;
        o.code = out.code;
        o.orderType = out.orderType;
        o.orderNumber = out.orderNumber;
        orders.append(o);
    }
    return orders;
}

struct World
{
    ProviderTree *tree;
    QByteArray text = answerText();

    World()
    {
        // Nothing leaves the machine: a look-up answers loopback.
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress> {QHostAddress::LocalHost};
        });
        ProviderTree::Options options;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, qApp);
    }
};

World &world()
{
    static World *w = new World; // lives until the process ends
    return *w;
}

void drain()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The screen takes the list and draws the frame that follows.
double showList(OrdersApiScreen *screen, const QList<Order> &orders)
{
    QElapsedTimer frame;
    frame.start();
    world().tree->sync().polling()->setApiOrdersForTest(orders);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    screen->repaint();
    return frame.nsecsElapsed() / 1e9;
}

void BM_Parse(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const OrderFullList answer = OrderFullList::fromJson(json::parseObject(world().text));
        parseTimes().push_back(t.nsecsElapsed() / 1e9);
        benchmark::DoNotOptimize(answer.items.size());
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

void BM_FirstList(benchmark::State &state)
{
    const QList<Order> orders = summaries(OrderFullList::fromJson(json::parseObject(world().text)));
    for (auto _ : state) {
        auto *screen = new OrdersApiScreen(*world().tree);
        world().tree->sync().polling()->setApiOrdersForTest({});
        screen->resize(1280, 800);
        screen->show();
        drain();
        const double seconds = showList(screen, orders);
        firstTimes().push_back(seconds);
        state.SetIterationTime(seconds);
        state.counters["cards"] = double(screen->cards().size());
        delete screen;
        drain();
    }
}

void BM_NextPoll(benchmark::State &state)
{
    QList<Order> orders = summaries(OrderFullList::fromJson(json::parseObject(world().text)));
    auto *screen = new OrdersApiScreen(*world().tree);
    screen->resize(1280, 800);
    screen->show();
    showList(screen, orders);
    drain();
    int changes = 0;
    for (auto _ : state) {
        orders[150].timeText = QString::number(++changes) + u" "_s;
        const double seconds = showList(screen, orders);
        nextTimes().push_back(seconds);
        state.SetIterationTime(seconds);
    }
    delete screen;
}

void BM_HistoryFloor(benchmark::State &state)
{
    const int count = int(state.range(0));
    const JsonObject answer = historyAnswer(count);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QList<OrderOut> orders = api_reply::list<OrderOut>(answer, u"items"_s);
        const double seconds = t.nsecsElapsed() / 1e9;
        benchmark::DoNotOptimize(orders.size());
        historyTimes(count).floor.push_back(seconds);
        state.SetIterationTime(seconds);
    }
}

void BM_HistoryOpened(benchmark::State &state)
{
    const int count = int(state.range(0));
    const JsonObject answer = historyAnswer(count);
    QMap<QString, QString> tables;
    for (int i = 0; i < 40; ++i)
        tables.insert(u"table-%1"_s.arg(i), u"Table %1"_s.arg(i));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The bound applies to what the server sends; the larger list is
        // given whole to measure the screen past it.
        const QList<OrderOut> records = count > 2000
            ? api_reply::list<OrderOut>(answer, u"items"_s)
            : api_reply::listUpTo<OrderOut>(answer, u"items"_s, 2000).items;
        auto *screen = new HistoryApiScreen(*world().tree, HistoryApiScreen::ordersOf(records, tables));
        screen->resize(1280, 800);
        screen->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        screen->repaint();
        const double seconds = t.nsecsElapsed() / 1e9;
        historyTimes(count).opened.push_back(seconds);
        state.SetIterationTime(seconds);
        state.counters["cards"] = double(screen->cards().size());
        delete screen;
        drain();
    }
}

} // namespace

BENCHMARK(BM_HistoryFloor)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK(BM_HistoryOpened)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK(BM_Parse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_FirstList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_NextPoll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double floor = median(parseTimes());
    QTextStream out(stdout);
    out << Qt::endl
        << "online orders list, 300 polled orders, medians beside the answer's parsing (floor):" << Qt::endl;
    if (floor > 0) {
        out << "  floor (parse the answer): " << QString::number(floor * 1000, 'f', 2) << " ms" << Qt::endl;
        const auto line = [&](const char *what, double value) {
            out << "  " << what << ": " << QString::number(value * 1000, 'f', 2) << " ms (x"
                << QString::number(value / floor, 'f', 2) << " of the floor; goal under 16 ms)" << Qt::endl;
            bench::printGoalLine({.measure = what, .value = value * 1000, .floor = floor * 1000,
                .goal = "under 16 ms", .met = value < 0.016});
        };
        line("first list of 300 cards", median(firstTimes()));
        line("next poll, one order changed", median(nextTimes()));
    }
    for (const int count : {2000, 20000}) {
        const HistoryTimes &times = historyTimes(count);
        const double base = median(times.floor);
        const double opened = median(times.opened);
        if (base <= 0)
            continue;
        const QByteArray measure = u"online history of %1 orders opened"_s.arg(count).toUtf8();
        // Past the bound the list grows with what reading it costs alone:
        // the screen adds no more than that again, whatever the length.
        const bool bounded = count <= 2000;
        const char *goal = bounded ? "under 50 ms" : "within 2x the floor";
        out << "online history, " << count << " orders:" << Qt::endl
            << "  floor (read the answer's orders): " << QString::number(base * 1000, 'f', 2) << " ms"
            << Qt::endl
            << "  opened, answer to first frame: " << QString::number(opened * 1000, 'f', 2) << " ms (x"
            << QString::number(opened / base, 'f', 2) << " of the floor; goal " << goal << ")" << Qt::endl;
        bench::printGoalLine({.measure = measure.constData(),
            .value = opened * 1000,
            .floor = base * 1000,
            .goal = goal,
            .met = bounded ? opened < 0.050 : opened <= 2 * base});
    }
    return 0;
}
