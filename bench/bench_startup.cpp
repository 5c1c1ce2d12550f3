// Start-up of the real program to its first screen: QuelbyPOS started as a
// process, without a display, in a home of its own, told to close as soon as
// its first screen is shown. Once with the database of a large restaurant
// (2,000 menu entries, 200 tables, 100 staff, 20,000 past orders with three
// lines and an invoice each, a signed-in session) and once with an empty
// database, over repeated runs. The goal is under 500 ms to the first screen
// with the large database; the summary at the end gives both medians and
// their ratio. Beside them it gives what opening the large database costs
// inside that time (the file checks, the upgrade check and the indexes), and,
// for comparison, what a full "PRAGMA quick_check" of it would cost.
#include "bench_median.h"
#include "db/db.h"
#include "goal_line.h"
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
#include "run_task.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

using namespace quelby;
using quelby::bench::median;
using namespace Qt::StringLiterals;

namespace {

using test::runTask;

const QString kRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4b01"_s;
const QString kOwner = u"b1000000-0000-4000-8000-000000000001"_s;
constexpr int kMenuEntries = 2000;
constexpr int kCategories = 40;
constexpr int kTables = 200;
constexpr int kAreas = 10;
constexpr int kStaff = 100;
constexpr int kOrders = 20000;
constexpr int kLinesPerOrder = 3;

QString idText(const char *prefix, int n)
{
    return u"%1-0000-4000-8000-%2"_s.arg(QString::fromLatin1(prefix)).arg(n, 12, 10, QChar(u'0'));
}

QList<Row> restaurantRows()
{
    PosRestaurant r;
    r.id = kRestaurant;
    r.name = u"Benchmark Grill"_s;
    r.uniqName = u"benchmark-grill"_s;
    r.currency = u"EUR"_s;
    return {r.toJsonDB()};
}

QList<Row> menuRows()
{
    QList<Row> rows;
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
        rows.append(category.toJsonDB());
    }
    for (int i = kCategories; i < kMenuEntries; ++i) {
        PosMenu product;
        product.id = idText("7e000000", i + 1);
        product.restaurantId = kRestaurant;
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
        rows.append(product.toJsonDB());
    }
    return rows;
}

QList<Row> floorRows(QList<Row> &tables)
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

QList<Row> staffRows()
{
    QList<Row> rows;
    for (int s = 0; s < kStaff; ++s) {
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
void orderRows(QList<Row> &orders, QList<Row> &lines, QList<Row> &invoices)
{
    const QDateTime start = QDateTime::currentDateTime().addDays(-60);
    for (int o = 0; o < kOrders; ++o) {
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
            const int dish = kCategories + (o * kLinesPerOrder + l) % (kMenuEntries - kCategories);
            PosOrderItem line(idText("7e000000", dish + 1), u"Dish number %1 with a longer name"_s.arg(dish),
                5 + dish % 30, 1 + l % 2, 1);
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

QList<Row> sessionRows()
{
    PosSession session;
    session.id = kOwner;
    session.name = u"Staff member 1"_s;
    session.email = u"owner@benchmark.test"_s;
    session.roleId = Role::owner;
    session.token = u"benchmark-token"_s;
    session.expires = QDateTime::currentSecsSinceEpoch() + 365 * 86400;
    session.status = 1;
    session.restaurantId = kRestaurant;
    session.deviceId = u"benchmark-device"_s;
    return {writeRow(session)};
}

// A home directory whose documents directory holds the program's database.
struct Home
{
    QTemporaryDir dir;

    QString documents() const { return dir.filePath(u"data/Quelby/QuelbyPOS"_s); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, dir.path());
        env.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"data"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
        env.insert(u"XDG_CACHE_HOME"_s, dir.filePath(u"cache"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, dir.path());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"QUELBY_CLOSE_AFTER_FIRST_SCREEN"_s, u"1"_s);
        // Whatever the program would ask its server goes nowhere but here.
        env.insert(u"QUELBY_SERVER_URL"_s, u"http://127.0.0.1:9"_s);
        env.insert(u"QUELBY_DIRECT_SERVER_URL"_s, u"http://127.0.0.1:9"_s);
        return env;
    }
};

// Builds the database file through the application's own database layer.
void buildDatabase(const QString &documents, bool large)
{
    QDir().mkpath(documents);
    DB::setDocumentsDirectory(documents);
    runTask(DB::init());
    if (large) {
        QList<Row> tables;
        const QList<Row> areas = floorRows(tables);
        QList<Row> orders;
        QList<Row> lines;
        QList<Row> invoices;
        orderRows(orders, lines, invoices);
        const std::map<QString, QList<Row>> content {{u"pos_restaurant"_s, restaurantRows()},
            {u"pos_menu"_s, menuRows()}, {u"pos_area"_s, areas}, {u"pos_table"_s, tables},
            {u"pos_user"_s, staffRows()}, {u"pos_session"_s, sessionRows()}, {u"pos_order"_s, orders},
            {u"pos_order_item"_s, lines}, {u"pos_invoice"_s, invoices}};
        for (const auto &[table, rows] : content)
            runTask(DB::insertRows(table, rows));
    }
    DB::close();
}

Home &home(bool large)
{
    static std::map<bool, Home> homes;
    auto found = homes.find(large);
    if (found == homes.end()) {
        found = homes.try_emplace(large).first;
        QElapsedTimer timer;
        timer.start();
        buildDatabase(found->second.documents(), large);
        const qint64 bytes = QFileInfo(QDir(found->second.documents()).filePath(DB::fileName())).size();
        QTextStream(stderr) << (large ? "large" : "empty") << " database: " << bytes / 1024
                            << " KiB, built in " << timer.elapsed() << " ms" << Qt::endl;
    }
    return found->second;
}

QString programPath()
{
    const QString path = qEnvironmentVariable("QUELBY_RUNNER", QStringLiteral(QUELBY_RUNNER_PATH));
    if (!QFile::exists(path))
        throw std::runtime_error("QuelbyPOS not found at " + path.toStdString());
    return path;
}

// One start to the first screen and the end of the process, in seconds.
double startOnce(const Home &h)
{
    QProcess program;
    program.setProcessEnvironment(h.environment());
    program.setWorkingDirectory(h.dir.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    program.start(programPath(), {});
    if (!program.waitForStarted(30000))
        throw std::runtime_error("QuelbyPOS did not start: " + program.errorString().toStdString());
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished();
        throw std::runtime_error("QuelbyPOS did not close after its first screen");
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
        throw std::runtime_error("QuelbyPOS failed: " + program.readAll().toStdString());
    return seconds;
}

std::map<bool, std::vector<double>> &samples()
{
    static std::map<bool, std::vector<double>> all;
    return all;
}

void BM_StartupToFirstScreen(benchmark::State &state)
{
    const bool large = state.range(0) != 0;
    const Home &h = home(large);
    try {
        startOnce(h); // warms the file cache; not counted
        for (auto _ : state) {
            const double seconds = startOnce(h);
            samples()[large].push_back(seconds);
            state.SetIterationTime(seconds);
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
    state.SetLabel(large ? "large restaurant" : "empty database");
}
BENCHMARK(BM_StartupToFirstScreen)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("large")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// The median time of DB::init on the large database, closed again after each.
double openingTime(const Home &h)
{
    DB::setDocumentsDirectory(h.documents());
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        timer.start();
        runTask(DB::init());
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
        if (DB::openFailed())
            throw std::runtime_error("the large database did not open");
        DB::close();
    }
    return median(times);
}

// The median time of a full quick_check of the large database.
double quickCheckTime(const Home &h)
{
    std::vector<double> times;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"quick_check"_s);
        db.setDatabaseName(QDir(h.documents()).filePath(DB::fileName()));
        if (!db.open())
            throw std::runtime_error("the large database cannot be opened");
        for (int i = 0; i < 3; ++i) {
            QSqlQuery query(db);
            QElapsedTimer timer;
            timer.start();
            if (!query.exec(u"PRAGMA quick_check"_s) || !query.next() || query.value(0).toString() != u"ok"_s)
                throw std::runtime_error("quick_check did not pass");
            times.push_back(double(timer.nsecsElapsed()) / 1e9);
        }
    }
    QSqlDatabase::removeDatabase(u"quick_check"_s);
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double empty = median(samples()[false]);
    const double large = median(samples()[true]);
    QTextStream out(stdout);
    out << Qt::endl
        << "start-up to the first screen, median of " << samples()[true].size() << " runs:" << Qt::endl;
    out << "  empty database:    " << QString::number(empty * 1000, 'f', 1) << " ms" << Qt::endl;
    out << "  large restaurant:  " << QString::number(large * 1000, 'f', 1) << " ms (goal: under 500 ms)"
        << Qt::endl;
    if (empty > 0)
        out << "  large / empty:     " << QString::number(large / empty, 'f', 2) << Qt::endl;
    if (large > 0)
        bench::printGoalLine({.measure = "large restaurant, beside the empty database", .value = large * 1000,
            .floor = empty * 1000, .goal = "under 500 ms", .met = large < 0.5});
    if (!samples()[true].empty()) {
        try {
            const Home &h = home(true);
            const double opening = openingTime(h);
            const double check = quickCheckTime(h);
            out << "  opening the large database (checks included): "
                << QString::number(opening * 1000, 'f', 1) << " ms" << Qt::endl;
            out << "  a full quick_check of it (not run at start):    "
                << QString::number(check * 1000, 'f', 1) << " ms" << Qt::endl;
        } catch (const std::exception &e) {
            out << "  opening not measured: " << e.what() << Qt::endl;
        }
    }
    return 0;
}
