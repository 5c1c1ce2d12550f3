// Start-up of the real program to its first screen: QuelbyPOS started as a
// process, without a display, in a home of its own, told to close as soon as
// its first screen is painted; it writes that moment on its output, and the
// time from the start of the process to it is what is measured. The whole run
// up to the end of the process (the quit included) is given beside it. With
// the database of a large restaurant (2,000 menu entries, 200 tables, 100
// staff, 20,000 past orders with three lines and an invoice each, a
// signed-in session) and with an empty database, in turns, over repeated
// rounds. The goal is under 100 ms to the first screen
// with the large database; the summary at the end gives both medians and
// their ratio. Beside them it gives what opening the large database costs
// inside that time (the file checks, the upgrade check and the indexes), and,
// for comparison, what a full "PRAGMA quick_check" of it would cost.
#include "bench_median.h"
#include "db/db.h"
#include "goal_line.h"
#include "large_restaurant.h"
#include "program_run.h"
#include "run_task.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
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
#include <optional>
#include <stdexcept>
#include <vector>

using namespace quelby;
using quelby::bench::median;
using namespace Qt::StringLiterals;

namespace {

using test::runTask;

using namespace bench::large;

// A home directory whose documents directory holds the program's database.
struct Home
{
    QTemporaryDir dir;

    QString documents() const { return dir.filePath(u"data/Quelby/QuelbyPOS"_s); }

    QProcessEnvironment environment() const { return test::programEnvironment(dir); }
};

// Builds the database file through the application's own database layer.
void buildDatabase(const QString &documents, bool large)
{
    QDir().mkpath(documents);
    DB::setDocumentsDirectory(documents);
    runTask(DB::init());
    if (large) {
        for (const auto &[table, rows] : rowsByTable())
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

struct Start
{
    double firstScreen = 0; // seconds from the start of the process to its first frame
    double whole = 0; // seconds to the end of the process
};

qint64 monotonicNow()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

// One start to the first screen and the end of the process.
Start startOnce(const Home &h)
{
    QProcess program;
    program.setProcessEnvironment(h.environment());
    program.setWorkingDirectory(h.dir.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    const qint64 started = monotonicNow();
    program.start(programPath(), {});
    if (!program.waitForStarted(30000))
        throw std::runtime_error("QuelbyPOS did not start: " + program.errorString().toStdString());
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished();
        throw std::runtime_error("QuelbyPOS did not close after its first screen");
    }
    const qint64 ended = monotonicNow();
    const QByteArray output = program.readAll();
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
        throw std::runtime_error("QuelbyPOS failed: " + output.toStdString());
    const std::optional<qint64> painted = test::firstScreenPaintedAt(output);
    if (!painted)
        throw std::runtime_error("QuelbyPOS did not tell when its first screen was painted");
    const qint64 paintedAt = *painted;
    if (paintedAt < started || paintedAt > ended)
        throw std::runtime_error("QuelbyPOS told a first frame outside its run");
    return {double(paintedAt - started) / 1e9, double(ended - started) / 1e9};
}

std::map<bool, std::vector<double>> &samples()
{
    static std::map<bool, std::vector<double>> all;
    return all;
}

std::map<bool, std::vector<double>> &wholeRuns()
{
    static std::map<bool, std::vector<double>> all;
    return all;
}

// Each round starts the program on the empty database and then on the large
// one, so that a moment of load on the machine falls on both alike.
void BM_StartupToFirstScreen(benchmark::State &state)
{
    const Home &empty = home(false);
    const Home &large = home(true);
    try {
        startOnce(empty); // warm the file cache; not counted
        startOnce(large);
        for (auto _ : state) {
            for (const bool isLarge : {false, true}) {
                const Start start = startOnce(isLarge ? large : empty);
                samples()[isLarge].push_back(start.firstScreen);
                wholeRuns()[isLarge].push_back(start.whole);
                if (isLarge)
                    state.SetIterationTime(start.firstScreen);
            }
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
    state.SetLabel("large restaurant");
}
BENCHMARK(BM_StartupToFirstScreen)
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
    out << "  large restaurant:  " << QString::number(large * 1000, 'f', 1) << " ms (goal: under 100 ms)"
        << Qt::endl;
    if (empty > 0)
        out << "  large / empty:     " << QString::number(large / empty, 'f', 2) << Qt::endl;
    out << "to the end of the process (the quit included), median:" << Qt::endl;
    out << "  empty database:    " << QString::number(median(wholeRuns()[false]) * 1000, 'f', 1) << " ms"
        << Qt::endl;
    out << "  large restaurant:  " << QString::number(median(wholeRuns()[true]) * 1000, 'f', 1) << " ms"
        << Qt::endl;
    if (large > 0) {
        bench::printGoalLine(
            {.measure = "large restaurant, to the first painted frame, beside the empty database",
                .value = large * 1000,
                .floor = empty * 1000,
                .goal = "under 100 ms",
                .met = large < 0.1});
        bench::printGoalLine({.measure = "large restaurant, to the end of the process (the quit included)",
            .value = median(wholeRuns()[true]) * 1000,
            .floor = median(wholeRuns()[false]) * 1000});
    }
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
