// The reservation chart of one day for a restaurant of 200 tables (ten areas
// of twenty) with 300 reservations that day, at 1280 pixels:
//  - floor: the book's query of the day (ReservationStore::getReservations);
//  - build: the chart made from that query's result (rows, bars, header,
//    now lines) and rendered offscreen into an image, i.e. the frame that
//    follows the query.
// The summary prints each median in ms and the build as a ratio to the
// query measured in the same run (goal: the build within one 16 ms frame).
#include "bench_median.h"
#include "db/db.h"
#include "helpers/clock.h"
#include "models/pos_area.h"
#include "models/pos_reservation.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/pos_table.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "run_task.h"
#include "screens/reservations/reservations_chart.h"
#include "widget/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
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

const QString kRestaurant = u"bench-reservations"_s;
const QDate kDay(2024, 5, 1);
// One size for the scale's width, the widget and the image, so the drawing fits its target.
const QSize kSize(1280, 700);

// Holds time at 13:04:05 of the charted day, about an hour into the opening hours set in Book, so
// a run does not depend on when it is started.
class StillClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(kDay, QTime(13, 4, 5)); }
};

// Samples in seconds, one per iteration: BM_Query adds them and main takes their median after the
// run. buildTimes does the same for BM_Build.
std::vector<double> &queryTimes()
{
    static std::vector<double> t;
    return t;
}
std::vector<double> &buildTimes()
{
    static std::vector<double> t;
    return t;
}

// The seeded database, the providers loaded from it and the day's reservations, shared by both
// benchmarks so that they work on the same data.
struct Book
{
    QTemporaryDir dir;
    StillClock clock;
    std::unique_ptr<ProviderTree> tree;
    QList<PosReservation> reservations;
    // Allocated once and painted over by each iteration, so its allocation stays out of the build
    // times.
    QImage image {kSize, QImage::Format_ARGB32_Premultiplied};

    Book()
    {
        // Has to come before the first insert, so that the rows land in the temporary directory.
        DB::setDocumentsDirectory(dir.path());
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        PosOpeningHours hours;
        hours.timeFrom.hour = 12;
        // The closing hour is below the opening one: the day runs past midnight, which the latest
        // bookings need.
        hours.timeTo.hour = 2;
        for (int day = 0; day < 7; ++day)
            restaurant.restaurantOpeningHours.insert(day, hours);
        runTask(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        QList<Row> areas;
        QList<Row> tables;
        for (int a = 0; a < 10; ++a) {
            PosArea area;
            area.id = u"area-%1"_s.arg(a);
            area.restaurantId = kRestaurant;
            area.num = a + 1;
            area.name = u"Area %1"_s.arg(a + 1);
            areas << area.toJsonDB();
            for (int n = 0; n < 20; ++n) {
                PosTable t;
                t.id = u"table-%1-%2"_s.arg(a).arg(n);
                t.restaurantId = kRestaurant;
                t.num = n + 1;
                // The number restarts in each area but the name runs through all of them: area 3,
                // n 4 gives number 5 and name T65.
                t.name = u"T%1"_s.arg(a * 20 + n + 1);
                t.areaId = area.id;
                tables << t.toJsonDB();
            }
        }
        runTask(DB::insertRows(u"pos_area"_s, areas));
        runTask(DB::insertRows(u"pos_table"_s, tables));
        QList<Row> booked;
        for (int i = 0; i < 300; ++i) {
            PosReservation r;
            r.localId = u"r-%1"_s.arg(i);
            r.restaurantId = kRestaurant;
            // Fills the first table of each area, then the second, and starts over after 200.
            // Reservations 0 and 200 both get table-0-0, so 100 tables hold two bookings and the
            // other 100 hold one.
            r.tableId = u"table-%1-%2"_s.arg(i % 10).arg((i / 10) % 20);
            r.name = u"Guest %1"_s.arg(i);
            r.status = ReservationStatus(1 + i % 2); // new and confirmed
            // Starts go in half hours from 12:00 to 23:30, the last ending at 01:00. Two bookings
            // of one table never overlap: number 0 starts at 12:00 and number 200, with 200 % 24 =
            // 8, at 16:00.
            const QDateTime start = QDateTime(kDay, QTime(12, 0)).addSecs((i % 24) * 1800);
            r.eventDate = start.toString(u"yyyy-MM-dd HH:mm:ss"_s);
            r.duration = 90;
            // 5400 seconds are the 90 minutes of the duration above; change the two together.
            r.endDate = start.addSecs(5400).toString(u"yyyy-MM-dd HH:mm:ss"_s);
            r.guestCount = 2 + i % 6;
            r.notice = i % 7 ? QString() : u"Online"_s;
            booked << r.toJsonDB();
        }
        runTask(DB::insertRows(u"pos_reservation"_s, booked));

        ProviderTree::Options options;
        // The tree gets a pointer to this member, so the clock must stay in place as long as the
        // tree uses it.
        options.clock = &clock;
        options.loadSession = false;
        // An hour, far longer than the measured loops should take, to keep periodic work out of
        // them.
        options.syncIntervalMs = 3'600'000;
        tree = std::make_unique<ProviderTree>(options);
        PosSession session;
        session.id = u"u-bench"_s;
        session.roleId = Role::manager;
        session.restaurantId = kRestaurant;
        session.expires = 4'000'000'000;
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(mark);
        runTask(tree->restaurant().getRestaurant());
        runTask(tree->restaurant().getTables());
        reservations = runTask(tree->restaurant().reservations().getReservations(kDay));
        // Stops the program if seeding or loading went wrong, since times taken on a smaller book
        // would look better than they are.
        if (reservations.size() != 300 || tree->restaurant().tables().size() != 200)
            qFatal("the bench book is not as planned");
    }
};

// Built on the first call, which comes from a benchmark and so after main has made the
// QApplication. Both benchmarks call it ahead of their loops, which leaves the seeding untimed.
Book &book()
{
    static Book *built = new Book; // lives as long as the program
    return *built;
}

void BM_Query(benchmark::State &state)
{
    Book &b = book();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // runTask hands back the finished result, so the span includes the wait for the query.
        const QList<PosReservation> found
            = runTask(b.tree->restaurant().reservations().getReservations(kDay));
        benchmark::DoNotOptimize(found.size());
        queryTimes().push_back(t.nsecsElapsed() / 1e9);
        // The library takes seconds, hence the division of nanoseconds by 1e9.
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

void BM_Build(benchmark::State &state)
{
    Book &b = book();
    // Worked out once, outside the timed part: the build times cover the chart alone.
    const std::optional<ChartScale> scale
        = ChartScale::of(b.tree->restaurant().restaurant(), kDay, kSize.width());
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            // A new chart each time, from the list loaded in Book, so no query is counted. The
            // inner braces destroy it before the timer is read, which puts its teardown in the
            // measure too.
            ReservationsChart chart(*b.tree, *scale, kDay, b.reservations);
            chart.resize(kSize);
            // Paints the widget without showing it, so no window or event loop turn is involved.
            chart.render(&b.image);
        }
        buildTimes().push_back(t.nsecsElapsed() / 1e9);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

} // namespace

// Manual time makes the library report the spans passed to SetIterationTime. The fixed count
// spares the trial runs that would otherwise look for one and add samples to the vectors.
BENCHMARK(BM_Query)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Build)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed. A value already
    // set in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double floor = median(queryTimes());
    const double build = median(buildTimes());
    QTextStream out(stdout);
    out << Qt::endl << "reservation chart, 200 tables and 300 reservations at 1280 px, medians:" << Qt::endl;
    // The ratio needs both medians; if a filter left one benchmark out, there is nothing to
    // compare.
    if (floor > 0 && build > 0) {
        // Seconds to milliseconds: a median of 0.0042 prints as 4.20 ms.
        out << "  floor (the day's query): " << QString::number(floor * 1000, 'f', 2) << " ms" << Qt::endl;
        out << "  chart built and drawn after it: " << QString::number(build * 1000, 'f', 2) << " ms (x"
            << QString::number(build / floor, 'f', 2) << " of the query; goal under 16 ms)" << Qt::endl;
    }
    return 0;
}
