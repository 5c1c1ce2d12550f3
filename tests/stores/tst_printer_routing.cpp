// Which printers print which kitchen stations, and which opens the cash drawer.
#include "stores/printer_routing.h"

#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// One printer a word: "<id>:<on|off>:<kitchen|plain>[:drawer]:<stations joined by +>",
// e.g. "1:on:kitchen:1+2".
QList<PrinterSettings> printers(const QString &text)
{
    // The stations are taken from the last part, so the trailing colon matters:
    // "3:off:plain:drawer:" ends in an empty part and gives a printer without stations.
    QList<PrinterSettings> out;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(u':');
        PrinterSettings printer;
        printer.id = parts.at(0).toLongLong();
        printer.printer = parts.at(1) == u"on"_s;
        printer.isKitchen = parts.at(2) == u"kitchen"_s;
        printer.openCashBox = parts.contains(u"drawer"_s);
        for (const QString &station : parts.last().split(u'+', Qt::SkipEmptyParts)) {
            bool isNumber = false;
            const qint64 id = station.toLongLong(&isNumber);
            // Words that are not numbers are skipped instead of being added as station 0, which
            // has a meaning of its own in these tests.
            if (isNumber)
                printer.stations.append(id);
        }
        out.append(printer);
    }
    return out;
}

// "1:1,3,0 2:3,0" in ascending printer id.
QString describe(const QMap<qint64, QList<qint64>> &routes)
{
    // QMap iterates in ascending key order, so the text is stable for the printers, while the
    // stations keep the order the routing gave them.
    QStringList words;
    for (auto it = routes.constBegin(); it != routes.constEnd(); ++it) {
        QStringList stations;
        for (const qint64 station : it.value())
            stations.append(QString::number(station));
        words.append(QString::number(it.key()) + u':' + stations.join(u','));
    }
    return words.join(u' ');
}

// Printer 1 is a kitchen printer with stations 1 and 2, printer 2 a kitchen printer that lists
// none, and printer 3 a plain one that gets nothing while a kitchen printer is on.
const QString kThree = u"1:on:kitchen:1+2 2:on:kitchen: 3:on:plain:"_s;

} // namespace

class TestPrinterRouting : public QObject
{
    Q_OBJECT

private slots:
    void stations_data()
    {
        QTest::addColumn<QString>("printers");
        QTest::addColumn<QList<qint64>>("stations");
        QTest::addColumn<QString>("expected");

        // A prints its own stations and, with B, the ones nobody lists and 0.
        QTest::newRow("listed, unlisted and none") << kThree << QList<qint64> {1, 3, 0} << u"1:1,3,0 2:3,0"_s;
        // With both kitchen printers off, the plain printer takes everything, even station 1,
        // which the switched-off printer 1 lists.
        QTest::newRow("kitchen printers off")
            << u"1:off:kitchen:1+2 2:off:kitchen: 3:on:plain:"_s << QList<qint64> {1, 3, 0} << u"3:1,3,0"_s;
        QTest::newRow("every printer off")
            << u"1:off:kitchen:1+2 3:off:plain:"_s << QList<qint64> {1, 0} << QString();
        // Printer 2 is plain but lists the station, so it prints too. Printer 3 takes only
        // unlisted stations and therefore gets nothing.
        QTest::newRow("a station that two printers list")
            << u"1:on:kitchen:2 2:on:plain:2 3:on:kitchen:"_s << QList<qint64> {2} << u"1:2 2:2"_s;
        // The negative number is treated like 0 for routing but is handed on unchanged.
        QTest::newRow("negative station, as if none") << kThree << QList<qint64> {-1} << u"1:-1 2:-1"_s;
        QTest::newRow("given order kept") << kThree << QList<qint64> {2, 0, 1} << u"1:2,0,1 2:0"_s;
        QTest::newRow("no stations") << kThree << QList<qint64> {} << QString();
        QTest::newRow("no printers") << QString() << QList<qint64> {1} << QString();
    }

    void stations()
    {
        QFETCH(QString, printers);
        QFETCH(QList<qint64>, stations);
        QFETCH(QString, expected);

        // The fetched variable hides the helper of the same name, so the helper is called with a
        // leading "::".
        QCOMPARE(describe(PrinterRouting::stationsByPrinter(::printers(printers), stations)), expected);
    }

    void cashDrawer_data()
    {
        QTest::addColumn<QString>("printers");
        QTest::addColumn<qint64>("number"); // -1: none given
        QTest::addColumn<qint64>("expected"); // -1: none

        // Printer 3 has a drawer but is off, 5 is on without a drawer, and 7 and 9 are on with
        // one; 7 comes first.
        const QString drawers = u"3:off:plain:drawer: 5:on:plain: 7:on:plain:drawer: 9:on:kitchen:drawer:"_s;
        QTest::newRow("first switched-on drawer") << drawers << qint64(-1) << qint64(7);
        QTest::newRow("number 0 means any") << drawers << qint64(0) << qint64(7);
        QTest::newRow("that printer") << drawers << qint64(9) << qint64(9);
        // A named printer is not replaced by another: 7 would qualify, but the answer is none.
        QTest::newRow("that printer has no drawer") << drawers << qint64(5) << qint64(-1);
        QTest::newRow("that printer is off") << drawers << qint64(3) << qint64(-1);
        QTest::newRow("unknown printer") << drawers << qint64(11) << qint64(-1);
        QTest::newRow("no drawer anywhere") << kThree << qint64(-1) << qint64(-1);
    }

    void cashDrawer()
    {
        QFETCH(QString, printers);
        QFETCH(qint64, number);
        QFETCH(qint64, expected);

        // Only a negative number becomes "not given". Zero is passed on as it is, so that its
        // meaning is decided by the routing and not by the test.
        const std::optional<qint64> given = number < 0 ? std::nullopt : std::optional<qint64>(number);
        const std::optional<PrinterSettings> found
            = PrinterRouting::cashDrawerPrinter(::printers(printers), given);
        // A printer found without an id would show as 0 and so still differ from "none found",
        // which is -1.
        QCOMPARE(found ? found->id.value_or(0) : qint64(-1), expected);
    }
};

QTEST_GUILESS_MAIN(TestPrinterRouting)
#include "tst_printer_routing.moc"
