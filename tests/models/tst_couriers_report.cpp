// The courier report: per-courier blocks of orders with their takings and
// pending amounts, the courier totals, the three report languages, and the
// JSON form.
#include "models/couriers_report.h"

#include "json_checks.h"

#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

using ReportRow = CashShiftReportRow;

// Fills one order of the report. The order id is derived from the code ("101" gives "order-101"),
// while status, kitchen status and date are fixed, so tests that care about those must set them
// afterwards.
CouriersReportRow courierRow(const QString &courier, const QString &code, double total, double due,
    QList<PaymentMethodAmounts::Entry> payments)
{
    CouriersReportRow row;
    row.courierId = courier;
    row.orderId = u"order-"_s + code;
    row.code = code;
    row.total = total;
    row.due = due;
    row.status = OrderStatus::paid;
    row.statusKitchen = OrderStatusKitchen::delivered;
    // With no payments the optional stays unset instead of holding an empty set, and the JSON form
    // then shows null.
    if (!payments.isEmpty()) {
        PaymentMethodAmounts amounts;
        // Payments are added in the order given. The report prints them in that order, so the
        // order of the braces in a test matters.
        for (const auto &[method, amount] : payments)
            amounts.add(method, amount);
        row.paymentMethods = amounts;
    }
    row.date = u"2024-05-01 20:00:00"_s;
    return row;
}

PosPaymentType paymentType(PosPaymentMethod method, const QString &name)
{
    PosPaymentType t;
    // The payment type stores the method as its code, not as the enum value, hence the conversion;
    // the map below is keyed by the enum itself.
    t.paymentMethod = enumCode(method);
    t.name = name;
    return t;
}

// Wallet has no entry here and courier c9 none in kNames. unknownNamesPrintEmpty depends on both
// gaps, so adding either would break it.
const PaymentTypeMap kTypes {
    {PosPaymentMethod::cash, paymentType(PosPaymentMethod::cash, u"Cash"_s)},
    {PosPaymentMethod::card, paymentType(PosPaymentMethod::card, u"Card"_s)},
};

const QMap<QString, QString> kNames {{u"c1"_s, u"Ana"_s}, {u"c2"_s, u"Luis"_s}};

// Each row as one text: "-" for a line, "#title" for a heading, else
// "title|col1" (col2 is never used by this report and must stay empty).
QStringList describe(const QList<ReportRow> &rows)
{
    QStringList out;
    for (const ReportRow &row : rows) {
        // A filled second column puts an extra "col2!" element in the list, which makes the
        // comparison with the expected rows fail instead of passing unnoticed.
        if (!row.col2.isEmpty())
            out.append(u"col2!"_s);
        if (row.isLine)
            out.append(u"-"_s);
        else if (row.isTitle)
            out.append(u"#"_s + row.title);
        else
            out.append(row.title + u'|' + row.col1);
    }
    return out;
}

// The report is taken by value, so the rows are built in a copy and the caller's report keeps its
// `content` as it was. A test can thus change its data and call this again.
QStringList filled(CouriersReport report, const QString &language = u"en"_s)
{
    report.fillContent(language, kNames, kTypes);
    return describe(*report.content);
}

} // namespace

class TestCouriersReport : public QObject
{
    Q_OBJECT
private slots:
    void withoutDataOnlyTheDate()
    {
        CouriersReport report(u"2024-05-01 23:00:00"_s);
        QCOMPARE(filled(report), (QStringList {u"-"_s, u"Date|2024-05-01 23:00:00"_s}));
        // An empty list must print the same as an unset one: just the date, with no separator or
        // total after it.
        report.data = QList<CouriersReportRow> {};
        QCOMPARE(filled(report), (QStringList {u"-"_s, u"Date|2024-05-01 23:00:00"_s}));
    }

    void twoCouriers()
    {
        CouriersReport report(u"D"_s);
        // Orders of one courier stand next to each other. When the courier changes, the totals of
        // the finished block are printed before the next heading, and the last block gets its
        // totals at the end. The first order shows 15.50 with 10.00 in cash and 5.50 pending.
        report.data = QList<CouriersReportRow> {
            courierRow(u"c1"_s, u"101"_s, 15.5, 5.5, {{PosPaymentMethod::cash, 10}}),
            courierRow(u"c2"_s, u"102"_s, 8, 0, {{PosPaymentMethod::cash, 8}}),
        };
        const QStringList expected {u"-"_s, u"Date|D"_s,
            // first courier
            u"-"_s, u"#Ana"_s, u"Order # 101|15.50"_s, u"Cash|10.00"_s, u"Pending amount|5.50"_s,
            // its totals, before the second courier
            u"-"_s, u"Total|"_s, u"Cash|10.00"_s, u"Pending amount|5.50"_s,
            // second courier, fully paid: no pending total
            u"-"_s, u"#Luis"_s, u"Order # 102|8.00"_s, u"Cash|8.00"_s, u"Pending amount|0.00"_s, u"-"_s,
            u"Total|"_s, u"Cash|8.00"_s};
        // The pending row of a single order is printed even at 0.00, but in the totals it appears
        // only when something is owed. The "Total" row has no amount of its own and only
        // introduces the sums below it.
        QCOMPARE(filled(report), expected);
    }

    void courierTotals()
    {
        CouriersReport report(u"D"_s);
        // Three orders of one courier share a single block of totals. Cash comes to 5.10 + 20.10 =
        // 25.20, card to 5.00 from the first order alone, and the third order adds only to the
        // pending sum.
        report.data = QList<CouriersReportRow> {
            courierRow(
                u"c1"_s, u"1"_s, 10.10, 0, {{PosPaymentMethod::card, 5}, {PosPaymentMethod::cash, 5.10}}),
            courierRow(u"c1"_s, u"2"_s, 20.20, 0.1, {{PosPaymentMethod::cash, 20.10}}),
            courierRow(u"c1"_s, u"3"_s, 0.2, 0.2, {}),
        };
        const QStringList rows = filled(report);
        // Sums keep the order the methods were first met (card, then cash)
        // and are brought to cents; the pending sum 0.1 + 0.2 reads 0.30.
        const QStringList totals {
            u"-"_s, u"Total|"_s, u"Card|5.00"_s, u"Cash|25.20"_s, u"Pending amount|0.30"_s};
        // Only the last five rows are compared, so the test does not depend on how the orders
        // above are laid out.
        QCOMPARE(rows.mid(rows.size() - totals.size()), totals);
        // An order without payments has only its order and pending rows.
        QCOMPARE(rows.mid(rows.size() - totals.size() - 2, 2),
            (QStringList {u"Order # 3|0.20"_s, u"Pending amount|0.20"_s}));
    }

    void cashSumOfTwoOrders()
    {
        CouriersReport report(u"D"_s);
        report.data = QList<CouriersReportRow> {
            courierRow(u"c1"_s, u"1"_s, 10.10, 0, {{PosPaymentMethod::cash, 10.10}}),
            courierRow(u"c1"_s, u"2"_s, 20.20, 0, {{PosPaymentMethod::cash, 20.20}}),
        };
        const QStringList rows = filled(report);
        // In binary doubles 10.10 + 20.20 falls just short of 30.30, so the sum must be rounded
        // when printed, not cut off. The last three rows also show that there is no pending total.
        QCOMPARE(rows.mid(rows.size() - 3), (QStringList {u"-"_s, u"Total|"_s, u"Cash|30.30"_s}));
        // Each of the two orders prints its own zero pending row; a third one would mean that the
        // totals print it as well.
        QCOMPARE(rows.count(u"Pending amount|0.00"_s), 2);
    }

    void unknownNamesPrintEmpty()
    {
        CouriersReport report(u"D"_s);
        report.data = QList<CouriersReportRow> {
            courierRow(u"c9"_s, u"7"_s, 3, 0, {{PosPaymentMethod::wallet, 3}}),
        };
        const QStringList rows = filled(report);
        // The first two rows, line and date, are skipped. A courier or method without a name loses
        // only the text: the heading and the title are empty, but the amount is still printed and
        // counted in the totals.
        QCOMPARE(rows.mid(2),
            (QStringList {u"-"_s, u"#"_s, u"Order # 7|3.00"_s, u"|3.00"_s, u"Pending amount|0.00"_s, u"-"_s,
                u"Total|"_s, u"|3.00"_s}));
    }

    void courierWithoutPaymentsOrDebtHasNoTotals()
    {
        CouriersReport report(u"D"_s);
        report.data = QList<CouriersReportRow> {courierRow(u"c1"_s, u"1"_s, 0, 0, {})};
        // With no payments and nothing pending, the whole totals block is left out, including its
        // separator and the "Total" row.
        QCOMPARE(filled(report),
            (QStringList {
                u"-"_s, u"Date|D"_s, u"-"_s, u"#Ana"_s, u"Order # 1|0.00"_s, u"Pending amount|0.00"_s}));
    }

    // Only the report's own labels change with the language. The courier's name and the payment
    // method's name come from the maps passed in, so "Ana" and "Cash" stay the same in all three.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("en") << u"en"_s
                            << QStringList {u"-"_s, u"Date|D"_s, u"-"_s, u"#Ana"_s, u"Order # 5|4.00"_s,
                                   u"Cash|3.00"_s, u"Pending amount|1.00"_s, u"-"_s, u"Total|"_s,
                                   u"Cash|3.00"_s, u"Pending amount|1.00"_s};
        QTest::newRow("es") << u"es"_s
                            << QStringList {u"-"_s, u"Date|D"_s, u"-"_s, u"#Ana"_s, u"Pedido # 5|4.00"_s,
                                   u"Cash|3.00"_s, u"Monto pendiente|1.00"_s, u"-"_s, u"Total|"_s,
                                   u"Cash|3.00"_s, u"Monto pendiente|1.00"_s};
        QTest::newRow("it") << u"it"_s
                            << QStringList {u"-"_s, u"Data|D"_s, u"-"_s, u"#Ana"_s, u"Ordine n. 5|4.00"_s,
                                   u"Cash|3.00"_s, u"Importo in sospeso|1.00"_s, u"-"_s, u"Totale|"_s,
                                   u"Cash|3.00"_s, u"Importo in sospeso|1.00"_s};
    }

    void languages()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        CouriersReport report(u"D"_s);
        // A total of 4 with 3 paid and 1 due makes both pending rows appear, so each translated
        // label is used at least once.
        report.data
            = QList<CouriersReportRow> {courierRow(u"c1"_s, u"5"_s, 4, 1, {{PosPaymentMethod::cash, 3}})};
        QCOMPARE(filled(report, language), expected);
    }

    void fillContentRebuilds()
    {
        CouriersReport report(u"D"_s);
        report.data
            = QList<CouriersReportRow> {courierRow(u"c1"_s, u"5"_s, 4, 1, {{PosPaymentMethod::cash, 3}})};
        report.fillContent(u"en", kNames, kTypes);
        // Keeps a copy of the rows, since the second call must replace them. Were they appended,
        // the list would be twice as long and the comparison would fail.
        const QList<ReportRow> first = *report.content;
        report.fillContent(u"en", kNames, kTypes);
        QCOMPARE(*report.content, first);
    }

    void json()
    {
        CouriersReport report(u"D"_s);
        CouriersReportRow row
            = courierRow(u"c1"_s, u"5"_s, 4, 1, {{PosPaymentMethod::card, 2}, {PosPaymentMethod::cash, 1}});
        // The first row overrides the two statuses so that the JSON shows names other than the
        // defaults, which the second row keeps. Statuses are written as names, not as numbers.
        row.status = OrderStatus::ready2pay;
        row.statusKitchen = OrderStatusKitchen::processed;
        CouriersReportRow unpaid = courierRow(u"c1"_s, u"6"_s, 3, 3, {});
        report.data = QList<CouriersReportRow> {row, unpaid};

        const JsonObject written = test::throughText(report.toJson());
        const JsonObject expected = test::jsonOf(
            "{\"date\":\"D\",\"data\":["
            "{\"courierId\":\"c1\",\"orderId\":\"order-5\",\"code\":\"5\",\"total\":4.0,\"due\":1.0,"
            "\"status\":\"ready2pay\",\"statusKitchen\":\"processed\",\"paymentMethods\":{\"card\":2.0,"
            "\"cash\":1.0},\"date\":\"2024-05-01 20:00:00\"},"
            "{\"courierId\":\"c1\",\"orderId\":\"order-6\",\"code\":\"6\",\"total\":3.0,\"due\":3.0,"
            "\"status\":\"paid\",\"statusKitchen\":\"delivered\",\"paymentMethods\":null,"
            "\"date\":\"2024-05-01 20:00:00\"}],"
            "\"content\":null}");
        // The second order has no payments, so its "paymentMethods" is null, not an empty object.
        // `content` is null as well, because fillContent is called only further down.
        QCOMPARE(written, expected);
        // Keys keep their order, payments included.
        QCOMPARE(test::jsonKeys(written.value(u"data"_s).toArray().at(0).toMap()),
            (QStringList {u"courierId"_s, u"orderId"_s, u"code"_s, u"total"_s, u"due"_s, u"status"_s,
                u"statusKitchen"_s, u"paymentMethods"_s, u"date"_s}));
        QCOMPARE(test::jsonKeys(
                     written.value(u"data"_s).toArray().at(0).toMap().value(u"paymentMethods"_s).toMap()),
            (QStringList {u"card"_s, u"cash"_s}));

        report.fillContent(u"en", kNames, kTypes);
        const JsonObject withContent = test::throughText(report.toJson());
        // Row 0 is the separator and row 1 the date, so this checks one printed row in its JSON
        // form once `content` exists.
        QCOMPARE(withContent.value(u"content"_s).toArray().at(1).toMap(),
            test::jsonOf("{\"col1\":\"D\",\"title\":\"Date\",\"col2\":\"\",\"isLine\":false,"
                         "\"isTitle\":false}"));

        // A report that was never given data writes null for it and keeps the key, so a reader
        // finds the same three keys either way.
        QCOMPARE(test::throughText(CouriersReport(u"D"_s).toJson()),
            test::jsonOf("{\"date\":\"D\",\"data\":null,\"content\":null}"));
    }

    void statusNamesCoverEveryValue()
    {
        // Every status and kitchen status has a name of its own in the JSON form.
        QSet<QString> names;
        // Walks the enum's own table, so a status added there is covered without touching this
        // test.
        for (const auto &entry : EnumInfo<OrderStatus>::entries) {
            CouriersReportRow row;
            row.status = entry.value;
            names.insert(row.toJson().value(u"status"_s).toString());
        }
        // The set drops duplicates, so its size equals the number of enum entries only when no two
        // statuses share a name.
        QCOMPARE(names.size(), qsizetype(EnumInfo<OrderStatus>::entries.size()));
        QVERIFY(names.contains(u"closedAuto"_s));
        CouriersReportRow row;
        row.statusKitchen = OrderStatusKitchen::delivery;
        QCOMPARE(row.toJson().value(u"statusKitchen"_s).toString(), u"delivery"_s);
    }
};

QTEST_GUILESS_MAIN(TestCouriersReport)
#include "tst_couriers_report.moc"
