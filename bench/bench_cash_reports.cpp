// The shift reports on a cash shift of 2,000 paid orders (3 lines and one
// paid invoice each; half of them deliveries settled by four couriers):
//  - floor: the bare SELECTs of the same rows the report reads (the shift's
//    orders, their lines and their paid invoices) in one database job,
//    without turning them into records;
//  - RestaurantProvider's getCashShiftReport and getCouriersReport, which
//    read the same rows and add them up.
// The summary prints each median beside its floor measured in the same run
// (goal: within 3x the floor).
#include "bench_median.h"
#include "db/db.h"
#include "goal_line.h"
#include "models/pos_cash_shift.h"
#include "models/pos_invoice.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "providers/restaurant_provider.h"
#include "run_task.h"
#include "stores/report_store.h"
#include "stores/store_context.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace quelby;
using quelby::bench::median;
using quelby::test::runTask;
using namespace Qt::StringLiterals;

namespace {

// Fills a temporary database with one fixed cash shift and times two reports on it, each beside
// plain reads of its rows. World writes the data and brings up the provider, and BM_Prepare has to
// run first, because the two floor benchmarks query the database without asking for World. The
// other four hand their work to measure, which gives the same time to the benchmark library and to
// the lists kept by times. After the library's own table, main takes the medians from those lists
// and compares them.
const QString kRestaurant = u"bench-restaurant"_s;
const QString kShiftStart = u"2024-05-01 08:00:00"_s;
// The heading printed by main has 2,000 written out in its text and does not follow this constant.
constexpr int kOrders = 2000;
constexpr int kLines = 3;

class StillClock final : public Clock
{
public:
    // A fixed time lets each run see the same shift. It lies after the last order, which is
    // created 1999 * 20 = 39,980 s after 09:00, at 20:06:20.
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 1), QTime(23, 0, 0)); }
};

// Holds the samples in seconds, indexed by Series. The array has one slot for each of the four
// enumerators, so a new series needs a larger array too.
std::vector<double> &times(int which)
{
    static std::vector<double> t[4];
    return t[which];
}
enum Series { shiftFloor, shiftReport, couriersFloor, couriersReport };

struct World
{
    QTemporaryDir dir;
    StillClock clock;
    std::unique_ptr<RestaurantProvider> restaurant;
    PosCashShift shift {u"bench-shift"_s};

    World()
    {
        DB::setDocumentsDirectory(dir.path());
        PosRestaurant record;
        record.id = kRestaurant;
        record.currency = u"EUR"_s;
        runTask(DB::insert(u"pos_restaurant"_s, record.toJsonDB()));
        shift.restaurantId = kRestaurant;
        shift.isOpen = true;
        shift.startDate = kShiftStart;
        QList<Row> orders;
        QList<Row> lines;
        QList<Row> invoices;
        for (int o = 0; o < kOrders; ++o) {
            PosOrder order(u"order-%1"_s.arg(o, 4, 10, QChar(u'0')));
            order.restaurantId = kRestaurant;
            order.code = u"A-%1"_s.arg(o);
            // Odd orders get type 2 and a courier, even ones type 0 and none, so 1,000 of the
            // 2,000 meet the condition in BM_CouriersFloor.
            order.orderType = o % 2 ? 2 : 0;
            order.courierId = o % 2 ? u"courier-%1"_s.arg(o % 4) : QString();
            order.status = OrderStatus::paid;
            order.statusKitchen = OrderStatusKitchen::processed;
            // Orders come 20 s apart from 09:00, an hour after kShiftStart, so the test on the
            // creation time keeps them all. The text has the same layout as kShiftStart, which
            // lets the two compare in time order as strings.
            order.created = QDateTime(QDate(2024, 5, 1), QTime(9, 0)).addSecs(o * 20).toString(
                u"yyyy-MM-dd HH:mm:ss"_s);
            orders << order.toJsonDB();
            for (int l = 0; l < kLines; ++l) {
                PosOrderItem line;
                line.restaurantId = kRestaurant;
                line.orderId = order.id;
                line.localId = order.id + u"-line-%1"_s.arg(l);
                line.menuId = u"menu-%1"_s.arg((o + l) % 40);
                line.name = u"Dish number %1"_s.arg((o + l) % 40);
                line.price = 5;
                line.quantity = 1 + l % 2;
                line.split = 1;
                lines << line.toJsonDB();
            }
            PosInvoice invoice;
            invoice.id = order.id + u"-invoice"_s;
            invoice.restaurantId = kRestaurant;
            invoice.orderId = order.id;
            // Every third order, from order 0 on, is paid in cash and the others by card: 667 cash
            // and 1,333 card invoices.
            invoice.paymentMethod = o % 3 ? PosPaymentMethod::card : PosPaymentMethod::cash;
            invoice.amount = 25;
            invoice.status = InvoiceStatus::paid;
            invoice.created = order.created;
            invoices << invoice.toJsonDB();
        }
        runTask(DB::insertRows(u"pos_order"_s, orders));
        runTask(DB::insertRows(u"pos_order_item"_s, lines));
        runTask(DB::insertRows(u"pos_invoice"_s, invoices));

        restaurant = std::make_unique<RestaurantProvider>(clock);
        PosSession session;
        session.id = u"u-bench"_s;
        session.roleId = Role::manager;
        session.token = u"bench"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        restaurant->setSession(session);
        runTask(restaurant->getRestaurant());
        // Loading can leave follow-up work behind. Six rounds of a waited-for query and a delivery
        // of posted events give it time to end here and not inside the first measurement.
        for (int i = 0; i < 6; ++i) {
            runTask(DB::rawQuery({}, u"SELECT 1"_s));
            QCoreApplication::sendPostedEvents();
        }
    }
};

World &world()
{
    static World *w = new World; // lives until the process ends
    return *w;
}

// The rows a report reads, as bare statements in one job: the orders of the
// condition, then their lines and their paid invoices.
qsizetype bareRows(const QString &condition, const QVariantList &args)
{
    return runTask(storeReads([condition, args](DbConnection &db) {
        // The condition is repeated as a subquery for the lines and the invoices, so its arguments
        // are bound again in each statement. The invoice status is appended last because its
        // placeholder comes after the subquery. For the couriers the sizes add up to 1,000 orders
        // + 3,000 lines + 1,000 invoices = 5,000 rows.
        const QString ids = u"SELECT o.id FROM pos_order o WHERE "_s + condition;
        QVariantList invoiceArgs = args;
        invoiceArgs << enumCode(InvoiceStatus::paid);
        return db.rawQuery(args, u"SELECT o.* FROM pos_order o WHERE "_s + condition + u" ORDER BY o.created"_s)
                   .size()
            + db.rawQuery(args, u"SELECT * FROM pos_order_item WHERE order_id IN ("_s + ids + u")"_s).size()
            + db.rawQuery(invoiceArgs,
                    u"SELECT * FROM pos_invoice WHERE order_id IN ("_s + ids + u") AND status = ?"_s)
                  .size();
    }));
}

template <class Run> void measure(benchmark::State &state, Series series, Run run)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        run();
        // The clock is read before the sample is stored, so a growing vector is not counted as
        // part of the run.
        const double seconds = t.nsecsElapsed() / 1e9;
        times(series).push_back(seconds);
        state.SetIterationTime(seconds);
    }
}

void BM_ShiftFloor(benchmark::State &state)
{
    // The values are bound by position and must keep the order of the placeholders below:
    // restaurant, three order statuses, the excluded close reason, two kitchen statuses, start of
    // the shift.
    const QVariantList args {kRestaurant, enumCode(OrderStatus::paid), enumCode(OrderStatus::removed),
        enumCode(OrderStatus::canceled), enumCode(OrderCloseReason::waste), enumCode(OrderStatusKitchen::processed),
        enumCode(OrderStatusKitchen::removed), kShiftStart};
    const QString condition = u"o.restaurant_id = ? AND o.status IN (?, ?, ?) AND o.close_reason <> ? "
                              u"AND o.status_kitchen IN (?, ?) AND o.created >= ?"_s;
    measure(state, shiftFloor, [&] { benchmark::DoNotOptimize(bareRows(condition, args)); });
}

void BM_ShiftReport(benchmark::State &state)
{
    World &w = world();
    measure(state, shiftReport, [&] {
        const std::optional<CashShiftReport> report = runTask(w.restaurant->reports().getCashShiftReport(w.shift));
        benchmark::DoNotOptimize(report->total);
    });
}

void BM_CouriersFloor(benchmark::State &state)
{
    // The 2 has to equal the order type that World gives to the odd orders, or the floor would
    // read no rows.
    const QVariantList args {kRestaurant, 2, QString::fromUtf16(kZeroUuid), enumCode(OrderStatusKitchen::delivered),
        enumCode(OrderStatusKitchen::processed), kShiftStart};
    const QString condition = u"o.restaurant_id = ? AND o.order_type = ? AND o.courier_id <> '' "
                              u"AND o.courier_id <> ? AND o.status_kitchen IN (?, ?) AND o.created >= ?"_s;
    measure(state, couriersFloor, [&] { benchmark::DoNotOptimize(bareRows(condition, args)); });
}

void BM_CouriersReport(benchmark::State &state)
{
    World &w = world();
    measure(state, couriersReport, [&] {
        const std::optional<CouriersReport> report = runTask(w.restaurant->reports().getCouriersReport(w.shift));
        benchmark::DoNotOptimize(report->data);
    });
}

// The world is made before the first measurement.
void BM_Prepare(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(&world());
}

} // namespace

// Benchmarks run in the order they are registered, so the world is built here, once and outside
// the measured series. On the others, UseManualTime makes the library report the time given to
// SetIterationTime, and the fixed count gives each median 20 samples per run.
BENCHMARK(BM_Prepare)->Iterations(1);
BENCHMARK(BM_ShiftFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ShiftReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CouriersFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CouriersReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    QTextStream out(stdout);
    out << Qt::endl << "shift reports, 2,000 paid orders, medians beside the bare reads (floor); goal within 3x:"
        << Qt::endl;
    const auto line = [&out](const char *name, Series report, Series floor) {
        const double f = median(times(floor));
        const double r = median(times(report));
        // Leaves the line out when a median is not above zero, which also keeps r / f from
        // dividing by zero.
        if (f <= 0 || r <= 0)
            return;
        out << "  " << name << ": " << QString::number(r * 1000, 'f', 2) << " ms, floor "
            << QString::number(f * 1000, 'f', 2) << " ms (x" << QString::number(r / f, 'f', 2) << ")" << Qt::endl;
        // With a floor of 20 ms, a report of 50 ms prints x2.50 and meets the goal, since 50 <=
        // 60; one of 61 ms misses it.
        bench::printGoalLine({.measure = name, .value = r * 1000, .floor = f * 1000, .goal = "at most 3x the floor",
            .met = r <= 3 * f});
    };
    line("getCashShiftReport", shiftReport, shiftFloor);
    line("getCouriersReport", couriersReport, couriersFloor);
    return 0;
}
