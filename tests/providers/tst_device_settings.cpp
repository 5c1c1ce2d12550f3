// Device parameters and printer configurations: saved, read back, reloaded,
// cached, deleted; and the print selections on the cached printers.
#include "db/db.h"
#include "providers/restaurant_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "test_db_env.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Leaves type and details at their defaults; a structured parameter gets both set by its test
// afterwards.
PosParams param(const QString &name, const QString &restaurant, const QString &value)
{
    PosParams p;
    p.name = name;
    p.restaurantId = restaurant;
    p.value = value;
    return p;
}

// The id stays unset, so a save has to hand one out, and a test that compares whole settings
// copies it back first.
PrinterSettings networkPrinterSettings(const QString &address, QList<qint64> stations)
{
    PrinterSettings printer(std::move(stations));
    printer.printer = true;
    printer.printerWifi = address;
    printer.isKitchen = true;
    printer.paperSize = PrinterPaperSize::mm58;
    return printer;
}

// The table name is joined into the SQL text, since a name cannot be bound as a parameter, so pass
// a fixed name. A count without GROUP BY yields one row even for an empty table, so the result is
// then 0.
qint64 count(const QString &table)
{
    return runTask(DB::rawQuery({}, u"SELECT count(*) AS n FROM "_s + table))
        .value(0)
        .value(u"n"_s)
        .toLongLong();
}

} // namespace

// Each test gets a new database environment and a new provider from init(), so tests do not build
// on each other's rows. Some rows are saved through the provider, others are inserted straight
// into the table to show what the cache does not notice.
class TestDeviceSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDbEnv> _env;
    std::unique_ptr<RestaurantProvider> _provider;

private slots:
    void init()
    {
        _env = std::make_unique<TestDbEnv>();
        _provider = std::make_unique<RestaurantProvider>();
    }
    // Loads started by setSession may still be running, so they are finished before the provider
    // goes, and the provider goes before the database environment it reads from.
    void cleanup()
    {
        drainLoads();
        _provider.reset();
        _env.reset();
    }

    void savedParametersReadBack()
    {
        RestaurantProvider &p = *_provider;
        p.setSession(sessionFor(u"r1"_s));
        drainLoads();
        // Connected after the session's own load has ended, so the count below covers the saves
        // alone.
        QSignalSpy changes(&p, &RestaurantProvider::changed);

        // A save returns the parameter as the reload after it found it, not the argument passed
        // in.
        const std::optional<PosParams> plain
            = runTask(p.saveParam(param(u"scanner_enabled"_s, u""_s, u"true"_s)));
        QVERIFY(plain);
        QCOMPARE(plain->value, u"true"_s);
        QVERIFY(!plain->details);

        PosParams scanner = param(u"scanner"_s, u""_s, u""_s);
        scanner.type = PosParams::kStructured;
        scanner.details = JsonObject {{u"useTimer"_s, false}};
        // The value is derived from details: the object comes back there as compact JSON text.
        const std::optional<PosParams> structured = runTask(p.saveParam(scanner));
        QVERIFY(structured);
        QCOMPARE(structured->details, scanner.details);
        QCOMPARE(structured->value, u"{\"useTimer\":false}"_s);

        const std::optional<PosParams> local = runTask(p.saveParam(param(u"tip"_s, u"r1"_s, u"5"_s)));
        QCOMPARE(local->restaurantId, u"r1"_s);
        // The keys come out sorted, not in the order of saving: scanner_enabled was saved before
        // scanner.
        QCOMPARE(p.params().keys(), (QStringList {u"scanner"_s, u"scanner_enabled"_s, u"tip"_s}));
        QCOMPARE(p.propertyState(RestaurantProvider::Property::params), PropertyState::done);
        QCOMPARE(changes.count(), 3); // one reload each
    }

    void parameterNameIsTheKey()
    {
        RestaurantProvider &p = *_provider;
        p.setSession(sessionFor(u"r1"_s));
        drainLoads();
        runTask(p.saveParam(param(u"tip"_s, u"r1"_s, u"5"_s)));

        // Saved for another restaurant: the one row is replaced, and the
        // reload (r1 and device rows) no longer has it.
        const std::optional<PosParams> other = runTask(p.saveParam(param(u"tip"_s, u"r2"_s, u"7"_s)));
        QVERIFY(!other);
        QCOMPARE(count(u"pos_params"_s), 1);
        QVERIFY(!p.params().contains(u"tip"_s));
    }

    void parametersStayCachedUntilForced()
    {
        insertRows(u"pos_params"_s, {param(u"a"_s, u""_s, u"1"_s).toJsonDB()});
        RestaurantProvider &p = *_provider;
        p.setSession(sessionFor(u"r1"_s));
        drainLoads();
        QCOMPARE(p.params().value(u"a"_s).value, u"1"_s);

        // Written past the provider, which is not told of it; the row of the same name is
        // replaced.
        insertRows(u"pos_params"_s, {param(u"a"_s, u""_s, u"2"_s).toJsonDB()});
        QCOMPARE(runTask(p.getParams()).value(u"a"_s).value, u"1"_s);
        // The forced call reads the table again and also replaces what params() shows.
        QCOMPARE(runTask(p.getParams(true)).value(u"a"_s).value, u"2"_s);
        QCOMPARE(p.params().value(u"a"_s).value, u"2"_s);
    }

    void parametersNeedARestaurant()
    {
        RestaurantProvider &p = *_provider;
        const std::optional<PosParams> saved
            = runTask(p.saveParam(param(u"scanner_enabled"_s, u""_s, u"true"_s)));
        QVERIFY(!saved); // stored, but nothing is read without a session
        QCOMPARE(count(u"pos_params"_s), 1);
        QVERIFY(p.params().isEmpty());
        QCOMPARE(p.propertyState(RestaurantProvider::Property::params), PropertyState::none);
    }

    void printersSavedAndReloaded()
    {
        RestaurantProvider &p = *_provider; // no session needed
        QVERIFY(runTask(p.getPrinterConfig()).isEmpty());
        QCOMPARE(p.propertyState(RestaurantProvider::Property::printers), PropertyState::done);

        PrinterSettings kitchen = networkPrinterSettings(u"10.0.0.5"_s, {1, 2});
        kitchen.details = JsonObject {{u"vendorId"_s, 1208}};
        const std::optional<PrinterSettings> first = runTask(p.savePrinterConfig(kitchen));
        QVERIFY(first && first->id);
        // With the new id taken over, the whole-object comparison checks that the other fields
        // survived the round trip.
        kitchen.id = first->id;
        QCOMPARE(*first, kitchen);

        const std::optional<PrinterSettings> second
            = runTask(p.savePrinterConfig(networkPrinterSettings(u"10.0.0.6"_s, {})));
        QVERIFY(second && *second->id > *first->id);
        QCOMPARE(second->printerWifi, u"10.0.0.6"_s);

        // This copy carries the id of the first row, so saving it updates that row and the list
        // stays at two printers.
        PrinterSettings changed = *first;
        changed.printerWifiPort = 9200;
        changed.openCashBox = true;
        const std::optional<PrinterSettings> updated = runTask(p.savePrinterConfig(changed));
        QCOMPARE(*updated, changed);
        QCOMPARE(p.printers().size(), 2);
        QCOMPARE(p.printers().first(), changed); // in ascending id
        QCOMPARE(p.getPrinterToOpenCashBox(), changed);
        // The first printer serves stations 1 and 2, the second has an empty list. Asked for {2,
        // 0}, the first gets 2 and 0 and the second just 0: station 0 goes to both whatever their
        // lists say, and station 1 is absent because it was not asked for.
        QCOMPARE(p.getPrinterStations({2, 0}),
            (QMap<qint64, QList<qint64>> {{*first->id, {2, 0}}, {*second->id, {0}}}));

        runTask(p.deletePrinterConfig(*second));
        runTask(p.deletePrinterConfig(changed));
        QVERIFY(p.printers().isEmpty());
        QCOMPARE(p.propertyState(RestaurantProvider::Property::printers), PropertyState::done);
        QCOMPARE(count(u"pos_printer_config"_s), 0);
    }

    void printersStayCachedUntilForced()
    {
        RestaurantProvider &p = *_provider;
        QVERIFY(runTask(p.getPrinterConfig()).isEmpty());
        insertRows(u"pos_printer_config"_s, {networkPrinterSettings(u"10.0.0.7"_s, {}).toJsonDB()});
        QVERIFY(runTask(p.getPrinterConfig()).isEmpty()); // an empty list is cached too
        QVERIFY(p.printers().isEmpty());
        QCOMPARE(runTask(p.getPrinterConfig(true)).size(), 1);
        QCOMPARE(p.printers().size(), 1);
        // A restaurant switch does not reload them.
        p.setSession(sessionFor(u"r9"_s));
        QCOMPARE(p.propertyState(RestaurantProvider::Property::printers), PropertyState::done);
    }
};

// The main without a GUI still provides the event loop that the loads need. The .moc include below
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDeviceSettings)
#include "tst_device_settings.moc"
