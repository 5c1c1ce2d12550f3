// The merge of a synchronisation answer (DB::updateList) of 5,000 order lines
// into a table that already holds 50,000, against the floor: the same rows
// written by plain prepared INSERTs in one transaction on the same connection.
// The second argument of each case says whether the look-up indexes exist, so
// the run shows what they are worth.
#include "database/db.h"
#include "models/helpers/record.h"
#include "models/helpers/uuid_gen.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <exception>
#include <optional>
#include <stdexcept>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// An order line with every column of its table, written through the record
// machinery as the stored entity writes it.
struct Line : PosRecord<Line>
{
    qint64 id = 0;
    QString restaurantId = u"r-1"_s;
    QString localId;
    QString orderId = u"o-1"_s;
    qint64 itemParentId = 0;
    QString localParentId;
    double price = 0;
    QString name;
    qint64 quantity = 1;
    qint64 split = 1;
    QString parts = u"[]"_s;
    double inclusiveTax = 0;
    double exclusiveTax = 0;
    QString taxData = u"[]"_s;
    qint64 status = 0;
    qint64 statusKitchen = 0;
    QString kitchenStartDate;
    QString kitchenEndDate;
    qint64 kitchenFeed = 0;
    bool printed = false;
    bool sentToPrint = false;
    double markup = 0;
    double discount = 0;
    double discountPromo = 0;
    QString menuId;
    QString menuSubId;
    qint64 promoId = 0;
    double promoBonus = 0;
    QString promoRelated = u"[]"_s;
    QString comment;
    qint64 grouping = 0;
    QString componentId;
    qint64 weight = 0;
    QString created;

    static const Fields<Line> &fields()
    {
        static const Fields<Line> f{
            integer("id", &Line::id),
            text("restaurant_id", &Line::restaurantId),
            uuid("local_id", &Line::localId),
            text("order_id", &Line::orderId),
            integer("item_parent_id", &Line::itemParentId),
            uuid("local_parent_id", &Line::localParentId),
            real("price", &Line::price),
            text("name", &Line::name),
            integer("quantity", &Line::quantity),
            integer("split", &Line::split),
            text("parts", &Line::parts),
            real("inclusive_tax", &Line::inclusiveTax),
            real("exclusive_tax", &Line::exclusiveTax),
            text("tax_data", &Line::taxData),
            integer("status", &Line::status),
            integer("status_kitchen", &Line::statusKitchen),
            text("kitchen_start_date", &Line::kitchenStartDate),
            text("kitchen_end_date", &Line::kitchenEndDate),
            integer("kitchen_feed", &Line::kitchenFeed),
            flag("printed", &Line::printed),
            flag("sent_to_print", &Line::sentToPrint),
            real("markup", &Line::markup),
            real("discount", &Line::discount),
            real("discount_promo", &Line::discountPromo),
            text("menu_id", &Line::menuId),
            text("menu_sub_id", &Line::menuSubId),
            integer("promo_id", &Line::promoId),
            real("promo_bonus", &Line::promoBonus),
            text("promo_related", &Line::promoRelated),
            text("comment", &Line::comment),
            integer("grouping", &Line::grouping),
            uuid("component_id", &Line::componentId),
            integer("weight", &Line::weight),
            text("created", &Line::created),
        };
        return f;
    }
    bool operator==(const Line &) const = default;
};

const QString kLines = u"pos_order_item"_s;
constexpr int kStored = 50000;
constexpr int kMerged = 5000;
constexpr int kLinesPerOrder = 5;

template <class T>
QCoro::Task<> drive(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error,
                    bool &done, QEventLoop &loop)
{
    try {
        result.emplace(co_await task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

QCoro::Task<> drive(QCoro::Task<> task, std::exception_ptr &error, bool &done, QEventLoop &loop)
{
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

// Runs a database task to its end on this thread's event loop.
template <class T>
T wait(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    std::exception_ptr error;
    std::optional<T> result;
    bool done = false;
    auto driver = drive(std::move(task), result, error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

void wait(QCoro::Task<> &&task)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto driver = drive(std::move(task), error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

Line makeLine(qint64 id, const QString &localId, qint64 order)
{
    Line l;
    l.id = id;
    l.localId = localId;
    l.orderId = u"order-%1"_s.arg(order);
    l.localParentId = u"7a2d3e5f-9a1b-11ee-b9d1-0242ac120002"_s;
    l.name = u"Grilled sea bass with seasonal vegetables"_s;
    l.price = 18.5;
    l.quantity = 2;
    l.inclusiveTax = 3.36;
    l.taxData = u"[{\"tax_id\":1,\"name\":\"IVA\",\"tax_type\":1,\"percentage\":10.0}]"_s;
    l.statusKitchen = 2;
    l.printed = id % 2 == 0;
    l.sentToPrint = true;
    l.menuId = u"3e9a1c2d-9a1b-11ee-b9d1-0242ac120002"_s;
    l.comment = u"no salt"_s;
    l.kitchenStartDate = u"2024-05-01 13:05:00"_s;
    l.created = u"2024-05-01 13:00:00"_s;
    return l;
}

// The stored table and the three shapes of a server answer.
struct Fixture
{
    QTemporaryDir dir;
    qint64 lastStoredRow = 0;
    QList<Line> newLines;     // unknown to the table: inserted
    QList<Line> knownLines;   // known by local id: updated
    QList<Line> knownById;    // without a local id, known by id: updated
    QList<QVariantList> floorValues; // newLines as the floor binds them
    QStringList floorColumns;

    Fixture()
    {
        DB::setDocumentsDirectory(dir.path());
        wait(DB::init());
        QList<Line> stored;
        stored.reserve(kStored);
        for (int i = 1; i <= kStored; ++i)
            stored.append(makeLine(i, newTimeUuid(), (i - 1) / kLinesPerOrder));
        wait(DB::insertList(kLines, stored));
        lastStoredRow = wait(DB::rawQuery({}, u"SELECT max(rowid) AS m FROM pos_order_item"_s))
                            .value(0)
                            .value(u"m"_s)
                            .toLongLong();

        for (int i = 0; i < kMerged; ++i) {
            const qint64 order = kStored / kLinesPerOrder + i / kLinesPerOrder;
            newLines.append(makeLine(kStored + 1 + i, newTimeUuid(), order));
            Line known = stored.at(i * (kStored / kMerged));
            known.quantity += 1;
            known.statusKitchen = 3;
            known.printed = false;
            knownLines.append(known);
            known.localId.clear();
            knownById.append(known);
        }
        const Row first = newLines.first().toJsonDB();
        floorColumns = first.keys();
        for (const Line &line : newLines)
            floorValues.append(line.toJsonDB().values());
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void setIndexes(bool on)
{
    const DbHandle db = wait(DB::getDb());
    wait(db.run([on](DbConnection &c) {
        const QList<Row> existing = c.rawQuery(
            {}, u"SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'"_s);
        for (const Row &row : existing)
            c.exec(u"DROP INDEX "_s + row.value(u"name"_s).toString());
        if (on) {
            for (const QString &statement : DbSchema::indexStatements())
                c.exec(statement);
        }
    }));
}

// Takes away the rows an earlier round added.
void resetTable()
{
    wait(DB::rawDelete(u"DELETE FROM pos_order_item WHERE rowid > ?"_s, {fixture().lastStoredRow}));
}

void BM_Floor(benchmark::State &state)
{
    Fixture &f = fixture();
    setIndexes(state.range(0) != 0);
    const QString sql = u"INSERT INTO pos_order_item ("_s + f.floorColumns.join(u", "_s) + u") VALUES ("_s
        + QStringList(f.floorColumns.size(), u"?"_s).join(u", "_s) + u')';
    const DbHandle db = wait(DB::getDb());
    for (auto _ : state) {
        state.PauseTiming();
        resetTable();
        state.ResumeTiming();
        wait(db.transaction([&f, &sql](DbConnection &c) {
            QSqlQuery insert(c.sqlDatabase());
            insert.prepare(sql);
            for (const QVariantList &values : f.floorValues) {
                for (qsizetype i = 0; i < values.size(); ++i)
                    insert.bindValue(int(i), values.at(i));
                if (!insert.exec())
                    throw std::runtime_error(insert.lastError().text().toStdString());
            }
        }));
    }
    resetTable();
}

void BM_UpdateList(benchmark::State &state)
{
    Fixture &f = fixture();
    setIndexes(state.range(0) != 0);
    const QList<Line> *lines = nullptr;
    switch (state.range(1)) {
    case 0:
        lines = &f.newLines;
        break;
    case 1:
        lines = &f.knownLines;
        break;
    default:
        lines = &f.knownById;
        break;
    }
    for (auto _ : state) {
        state.PauseTiming();
        resetTable();
        state.ResumeTiming();
        const QVariantList ids = wait(
            DB::updateList(kLines, u"local_id"_s, 0, QString::fromUtf16(kZeroUuid), *lines));
        benchmark::DoNotOptimize(ids);
    }
    resetTable();
}

// Loading one order's lines, as the order engine does, 100 times.
void BM_LinesOfOneOrder(benchmark::State &state)
{
    fixture();
    setIndexes(state.range(0) != 0);
    for (auto _ : state) {
        for (int order = 0; order < 100; ++order) {
            const QList<Row> rows = wait(DB::query(
                kLines, {.where = u"order_id = ?"_s, .whereArgs = {u"order-%1"_s.arg(order * 97)}}));
            benchmark::DoNotOptimize(rows);
        }
    }
}

} // namespace

BENCHMARK(BM_Floor)->ArgName("indexed")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateList)
    ->ArgNames({"indexed", "shape"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesOfOneOrder)->ArgName("indexed")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DB::close();
    return 0;
}
