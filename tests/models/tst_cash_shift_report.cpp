// The cash-shift report: VAT totals over order lines, the printable rows in
// the three report languages, and the JSON form.
#include "models/cash_shift_report.h"

#include "json_checks.h"

#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

// QTest stores each table cell in a QVariant and fetches it back by type, so lists of these two
// structs must be known to the meta-type system before the data tables below can hold them.
Q_DECLARE_METATYPE(PosOrderItem)
Q_DECLARE_METATYPE(PosTaxData)

namespace {

using ReportRow = CashShiftReportRow;

// The name is built from the id, so id 1 gives "Tax 1". A test that compares names therefore also
// notices when an entry took its name from another tax. The amounts stay at their defaults, as on
// a tax that is only attached to an order line.
PosTaxData reportTax(qint64 id, TaxType type, double percent)
{
    PosTaxData t;
    t.id = id;
    t.name = u"Tax %1"_s.arg(id);
    t.taxType = type;
    t.percent = percent;
    return t;
}

// Builds an entry as the report is expected to hold it: `amount` is the VAT contained in the
// prices, and `amountTotal` the sum those prices make with VAT included. For 12.10 at 21 % the
// contained VAT is 12.10 − 12.10 / 1.21 = 2.10.
PosTaxData vatTotal(qint64 id, double percent, double amount, double amountTotal)
{
    PosTaxData t = reportTax(id, TaxType::valueAdded, percent);
    t.amount = amount;
    t.amountTotal = amountTotal;
    return t;
}

// Both discounts are money taken off the whole line, not percentages and not per unit: a price of
// 3.333 times 3 with 0.25 and 0.25 leaves 9.499, which counts as 9.50.
PosOrderItem line(
    double price, qint64 quantity, QList<PosTaxData> taxes, double discount = 0, double discountPromo = 0)
{
    PosOrderItem item(u"m"_s, u"Dish"_s, price, quantity, 1);
    item.discount = discount;
    item.discountPromo = discountPromo;
    item.taxData = std::move(taxes);
    return item;
}

ReportRow value(const QString &title, const QString &col1, const QString &col2 = QString())
{
    return ReportRow::value(title, col1, col2);
}

// A report with every figure set, lists present.
CashShiftReport sampleReport()
{
    // The expected texts in englishLayout and json are written out from these figures, so a change
    // here must be carried into both. `content` stays unset until a test calls fillContent, and
    // json relies on that.
    CashShiftReport r(u"2024-05-01 23:10:00"_s);
    r.total = 12.8;
    r.qty = 3;
    r.clients = 1;
    r.guests = 2;
    r.avg = 12.8;
    r.discounts = 1.5;
    r.qtyCanceled = 1;
    r.totalCanceled = 4.25;
    r.qtyRemoved = 2;
    r.totalRemoved = 7;
    r.firstNum = u"A-0001"_s;
    r.lastNum = u"A-0009"_s;
    r.menuGroups = QList<ReportRow> {value(u"Drinks"_s, u"3.30"_s), value(u"Food"_s, u"9.50"_s)};
    r.paymentTypes = QList<ReportRow> {value(u"Cash"_s, u"14.80"_s)};
    r.tips = QList<ReportRow> {value(u"Cash"_s, u"2.00"_s)};
    // Each entry agrees with itself: 12.1 at 21 % contains 2.1, and 5.5 at 10 % contains 0.5. The
    // printed rows use the percent as title and `amount` as value; `amountTotal` is not printed.
    r.taxData = {vatTotal(1, 21, 2.1, 12.1), vatTotal(2, 10, 0.5, 5.5)};
    r.indoorQty = 1;
    r.indoorTotal = 12.8;
    r.outdoorQty = 0;
    r.outdoorTotal = 0;
    return r;
}

// Each row as one text: "-" for a line, "#title" for a heading, else
// "title|col1|col2".
QStringList describe(const QList<ReportRow> &rows)
{
    QStringList out;
    for (const ReportRow &row : rows) {
        // The line flag is looked at first and hides the row's texts, just as the heading flag
        // hides both columns. Stray text in such rows would go unseen here, which is why
        // englishLayout also compares one line and one heading as whole rows.
        if (row.isLine)
            out.append(u"-"_s);
        else if (row.isTitle)
            out.append(u"#"_s + row.title);
        else
            out.append(row.title + u'|' + row.col1 + u'|' + row.col2);
    }
    return out;
}

} // namespace

// Slots ending in `_data` fill a table, and QTest runs the slot of the same name once for each of
// its rows. Each test builds its own report, so the tests do not depend on their order.
class TestCashShiftReport : public QObject
{
    Q_OBJECT
private slots:
    void calcTaxTotal_data()
    {
        QTest::addColumn<QList<PosOrderItem>>("lines");
        QTest::addColumn<QList<PosTaxData>>("expected");

        const PosTaxData vat21 = reportTax(1, TaxType::valueAdded, 21);
        const PosTaxData vat10 = reportTax(2, TaxType::valueAdded, 10);

        // The first line contains 2.10 of VAT, the second has a base of 24.20 and contains 4.20.
        // Both carry tax id 1, so they end in one entry: 6.30 of VAT on 36.30.
        QTest::newRow("same id adds up") << QList<PosOrderItem> {line(12.10, 1, {vat21}),
            line(12.10, 2, {vat21})} << QList<PosTaxData> {vatTotal(1, 21, 6.3, 36.3)};
        // A tax that is not VAT makes no entry at all, not even one with a zero amount.
        QTest::newRow("sales tax only")
            << QList<PosOrderItem> {line(10, 1, {reportTax(3, TaxType::sales, 7)})} << QList<PosTaxData> {};
        // The turnover tax neither gets an entry nor changes the VAT base: 11 − 11 / 1.10 = 1.00,
        // on the full 11.
        QTest::newRow("turnover tax skipped beside VAT")
            << QList<PosOrderItem> {line(11, 1, {reportTax(4, TaxType::turnover, 3), vat10})}
            << QList<PosTaxData> {vatTotal(2, 10, 1.0, 11)};
        // The third line goes back to the entry opened by the first, giving 1.00 + 2.00 = 3.00 on
        // 33. Id 2 stays ahead of id 1, so the list is not sorted by id or by rate.
        QTest::newRow("ids in order of first use")
            << QList<PosOrderItem> {line(11, 1, {vat10}), line(12.10, 1, {vat21}), line(22, 1, {vat10})}
            << QList<PosTaxData> {vatTotal(2, 10, 3.0, 33), vatTotal(1, 21, 2.1, 12.1)};
        // base = round(3.333 × 3 − 0.25 − 0.25) = 9.50; 9.50 − 9.50 / 1.21 = 1.6487...
        QTest::newRow("discounts lower the base") << QList<PosOrderItem> {line(3.333, 3, {vat21}, 0.25, 0.25)}
                                                  << QList<PosTaxData> {vatTotal(1, 21, 1.65, 9.5)};
        // Each line's VAT is brought to cents before it is added: 3 × 0.17,
        // not the 0.52 of one base of 3.00.
        QTest::newRow("each line rounded before the sum") << QList<PosOrderItem> {line(1, 1, {vat21}),
            line(1, 1, {vat21}), line(1, 1, {vat21})} << QList<PosTaxData> {vatTotal(1, 21, 0.51, 3)};
        // A broken rate from the server must not turn the entry into an
        // infinite or undefined amount: the line's arithmetic finds no tax.
        QTest::newRow("rate of -100 % contains no VAT")
            << QList<PosOrderItem> {line(10, 1, {reportTax(5, TaxType::valueAdded, -100)})}
            << QList<PosTaxData> {vatTotal(5, -100, 0, 10)};
        QTest::newRow("line without taxes") << QList<PosOrderItem> {line(5, 2, {})} << QList<PosTaxData> {};
    }

    void calcTaxTotal()
    {
        QFETCH(QList<PosOrderItem>, lines);
        QFETCH(QList<PosTaxData>, expected);
        CashShiftReport report(u"d"_s);
        for (const PosOrderItem &item : lines)
            report.calcTaxTotal(item);
        // QCOMPARE leaves the test function when it fails, so the loop below never indexes past
        // the end of a list that came out too short.
        QCOMPARE(report.taxData.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(report.taxData[i].id, expected[i].id);
            QCOMPARE(report.taxData[i].name, expected[i].name);
            QCOMPARE(report.taxData[i].taxType, TaxType::valueAdded);
            QCOMPARE(report.taxData[i].percent, expected[i].percent);
            // QCOMPARE on doubles allows a tiny relative difference, so a sum such as 2.1 + 4.2
            // may differ from 6.3 in its last bits. That tolerance shrinks to nothing at zero: the
            // expected 0 of the −100 % case must be met exactly.
            QCOMPARE(report.taxData[i].amount, expected[i].amount);
            QCOMPARE(report.taxData[i].amountTotal, expected[i].amountTotal);
        }
    }

    void calcTaxTotalAddsToEntriesAlreadyThere()
    {
        // The store adds the delivery charge's VAT to the same list.
        CashShiftReport report(u"d"_s);
        // The entry is found by its tax id, whoever put it there. The line adds 4.20 on 24.20, so
        // the result is 6.30 on 36.30 in the same single entry.
        report.taxData = {vatTotal(1, 21, 2.1, 12.1)};
        report.calcTaxTotal(line(24.20, 1, {reportTax(1, TaxType::valueAdded, 21)}));
        QCOMPARE(report.taxData.size(), 1);
        QCOMPARE(report.taxData[0].amount, 6.3);
        QCOMPARE(report.taxData[0].amountTotal, 36.3);
    }

    void englishLayout()
    {
        CashShiftReport report = sampleReport();
        report.fillContent(u"en", true);
        // `content` is optional and is dereferenced below, so its presence is checked first.
        QVERIFY(report.content);
        const QStringList expected {
            u"-"_s,
            u"Date|2024-05-01 23:10:00|"_s,
            u"-"_s,
            u"Total|12.80|"_s,
            u"Qty|3|"_s,
            u"Clients|1|"_s,
            u"Avg ticket|12.80|"_s,
            u"Discounts made|1.50|"_s,
            u"Guests|2|"_s,
            u"Sale per guest|6.40|"_s,
            u"Closed without payment|7.00|2"_s,
            u"Canceled orders|4.25|1"_s,
            u"-"_s,
            u"First invoice number|A-0001|"_s,
            u"Last invoice number|A-0009|"_s,
            u"-"_s,
            u"#Groups"_s,
            u"Drinks|3.30|"_s,
            u"Food|9.50|"_s,
            u"-"_s,
            u"#Payments"_s,
            u"Cash|14.80|"_s,
            u"-"_s,
            u"#Tips"_s,
            u"Cash|2.00|"_s,
            u"-"_s,
            u"#Taxes (VAT)"_s,
            u"21.00|2.10|"_s,
            u"10.00|0.50|"_s,
            u"-"_s,
            u"#Sections"_s,
            u"Indoors|12.80|1"_s,
            u"Outdoors|0.00|0"_s,
        };
        // Whole rows are compared, separators included. With 12.80 taken from 2 guests, the sale
        // per guest reads 6.40. "Closed without payment" shows the removed figures (7 and 2), and
        // "Canceled orders" the canceled ones (4.25 and 1); the amount comes first and the count
        // second.
        QCOMPARE(describe(*report.content), expected);
        // Lines and headings carry nothing but what they are.
        QCOMPARE(report.content->at(0), ReportRow::line());
        // Index 16 counts from zero with the two guest rows present; without them this heading
        // would sit at 14.
        QCOMPARE(report.content->at(16), ReportRow::heading(u"Groups"_s));
    }

    // Titles are listed in print order with "#" before headings, and separators are left out. Rows
    // with guests have 19 titles, those without have 17, because "Guests" and "Sale per guest"
    // come and go together.
    void labels_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("showGuests");
        QTest::addColumn<QStringList>("titles");

        QTest::newRow("es with guests")
            << u"es"_s << true
            << QStringList {u"Date"_s, u"Total"_s, u"Cantidad"_s, u"Clientes"_s, u"Ticket promedio"_s,
                   u"Descuentos"_s, u"Guests"_s, u"Venta por cliente"_s, u"Cerrados sin pago"_s,
                   u"Pedidos cancelados"_s, u"Primer número de ticket"_s, u"Ultimo número de ticket"_s,
                   u"#Grupos"_s, u"#Pagos"_s, u"#Propina"_s, u"#Impuestos (IVA)"_s, u"#Secciones"_s,
                   u"Dentro"_s, u"Fuera"_s};
        QTest::newRow("it with guests")
            << u"it"_s << true
            << QStringList {u"Data"_s, u"Totale"_s, u"Quantità"_s, u"Clienti"_s, u"Scontrino medio"_s,
                   u"Sconti effettuati"_s, u"Ospiti"_s, u"Vendita per ospite"_s, u"Chiuso senza pagamento"_s,
                   u"Ordini annullati"_s, u"Primo numero fattura"_s, u"Ultimo numero fattura"_s, u"#Gruppi"_s,
                   u"#Pagamenti"_s, u"#Mance"_s, u"#Tasse (IVA)"_s, u"#Sezioni"_s, u"Interno"_s,
                   u"Esterno"_s};
        // The region part is ignored, whether joined by an underscore as in "it_IT" or by a hyphen
        // as in the "es-ES" row further down.
        QTest::newRow("it without guests")
            << u"it_IT"_s << false
            << QStringList {u"Data"_s, u"Totale"_s, u"Quantità"_s, u"Clienti"_s, u"Scontrino medio"_s,
                   u"Sconti effettuati"_s, u"Chiuso senza pagamento"_s, u"Ordini annullati"_s,
                   u"Primo numero fattura"_s, u"Ultimo numero fattura"_s, u"#Gruppi"_s, u"#Pagamenti"_s,
                   u"#Mance"_s, u"#Tasse (IVA)"_s, u"#Sezioni"_s, u"Interno"_s, u"Esterno"_s};
        const QStringList english {u"Date"_s, u"Total"_s, u"Qty"_s, u"Clients"_s, u"Avg ticket"_s,
            u"Discounts made"_s, u"Closed without payment"_s, u"Canceled orders"_s, u"First invoice number"_s,
            u"Last invoice number"_s, u"#Groups"_s, u"#Payments"_s, u"#Tips"_s, u"#Taxes (VAT)"_s,
            u"#Sections"_s, u"Indoors"_s, u"Outdoors"_s};
        QTest::newRow("en without guests") << u"en"_s << false << english;
        // A language without its own labels, and a null string in the next row, both fall back to
        // the English titles rather than leaving them blank.
        QTest::newRow("other language is English") << u"fr"_s << false << english;
        QTest::newRow("no language is English") << QString() << false << english;
        QTest::newRow("region code") << u"es-ES"_s << false
                                     << QStringList {u"Date"_s, u"Total"_s, u"Cantidad"_s, u"Clientes"_s,
                                            u"Ticket promedio"_s, u"Descuentos"_s, u"Cerrados sin pago"_s,
                                            u"Pedidos cancelados"_s, u"Primer número de ticket"_s,
                                            u"Ultimo número de ticket"_s, u"#Grupos"_s, u"#Pagos"_s,
                                            u"#Propina"_s, u"#Impuestos (IVA)"_s, u"#Secciones"_s,
                                            u"Dentro"_s, u"Fuera"_s};
    }

    void labels()
    {
        QFETCH(QString, language);
        QFETCH(bool, showGuests);
        QFETCH(QStringList, titles);
        // Without lists or taxes only the fixed rows remain.
        CashShiftReport report(u"2024-05-01 23:10:00"_s);
        report.fillContent(language, showGuests);
        QStringList actual;
        // Separators are skipped here, so this test fixes only the wording and the order of
        // titles. Their positions are checked by englishLayout and absentListsLeaveBareHeadings.
        for (const ReportRow &row : *report.content) {
            if (!row.isLine)
                actual.append(row.isTitle ? u"#"_s + row.title : row.title);
        }
        QCOMPARE(actual, titles);
    }

    void absentListsLeaveBareHeadings()
    {
        CashShiftReport report(u"d"_s);
        report.fillContent(u"en", false);
        const QStringList rows = describe(*report.content);
        // Unset lists still print their separator and heading, with nothing beneath. The two
        // section rows are printed even when their figures are zero.
        const QStringList tail {u"-"_s, u"#Groups"_s, u"-"_s, u"#Payments"_s, u"-"_s, u"#Tips"_s, u"-"_s,
            u"#Taxes (VAT)"_s, u"-"_s, u"#Sections"_s, u"Indoors|0.00|0"_s, u"Outdoors|0.00|0"_s};
        QCOMPARE(rows.mid(rows.size() - tail.size()), tail);
        // The 13 rows before the tail are a line, the date, a line, seven figure rows, a line and
        // the two invoice numbers.
        QCOMPARE(rows.size(), 13 + tail.size());
        // Row 11 ("Closed without payment") follows the discounts directly.
        QCOMPARE(rows.at(7), u"Discounts made|0.00|"_s);
        QCOMPARE(rows.at(8), u"Closed without payment|0.00|0"_s);
    }

    void salePerGuest_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<qint64>("guests");
        QTest::addColumn<QString>("expected");
        // Zero guests must give 0.00 and not a division by zero. The explicit qint64 matters
        // because QTest requires each value to have exactly the type its column was declared with,
        // and a plain 0 is an int.
        QTest::newRow("no guests") << 50.0 << qint64(0) << u"0.00"_s;
        QTest::newRow("thirds") << 100.0 << qint64(3) << u"33.33"_s;
        QTest::newRow("one guest") << 12.8 << qint64(1) << u"12.80"_s;
        // 0.05 / 2 is 0.025, which is printed as 0.03.
        QTest::newRow("half cent up") << 0.05 << qint64(2) << u"0.03"_s;
    }

    void salePerGuest()
    {
        QFETCH(double, total);
        QFETCH(qint64, guests);
        QFETCH(QString, expected);
        CashShiftReport report(u"d"_s);
        report.total = total;
        report.guests = guests;
        report.fillContent(u"en", true);
        // Positions 8 and 9 hold the guest rows only when showGuests is true. Checking the title
        // first tells a moved row apart from a wrong amount.
        QCOMPARE(report.content->at(9).title, u"Sale per guest"_s);
        QCOMPARE(report.content->at(9).col1, expected);
        QCOMPARE(report.content->at(8).col1, QString::number(guests));
    }

    void fillContentReplacesRows()
    {
        CashShiftReport report = sampleReport();
        report.fillContent(u"en", true);
        // This is a copy, so the next fillContent cannot change it. The rows must be rebuilt and
        // not appended: the sample gives 33 rows each time, and 31 once the guest rows are
        // dropped.
        const QList<ReportRow> first = *report.content;
        report.fillContent(u"en", true);
        QCOMPARE(*report.content, first);
        report.fillContent(u"it", false);
        QCOMPARE(report.content->size(), first.size() - 2);
    }

    void json()
    {
        CashShiftReport report = sampleReport();
        report.total = 12; // a whole amount stays a real
        report.taxData = {vatTotal(1, 21, 2.1, 12.1)};
        // An unset list is written as null and its key stays, whereas the lists that are set are
        // written as arrays.
        report.tips.reset();
        const JsonObject written = test::throughText(report.toJson());
        // String lists compare in order, so this fixes the order of the keys as well as their
        // presence.
        QCOMPARE(test::jsonKeys(written),
            (QStringList {u"total"_s, u"qty"_s, u"clients"_s, u"guests"_s, u"avg"_s, u"discounts"_s,
                u"qtyCanceled"_s, u"totalCanceled"_s, u"qtyRemoved"_s, u"totalRemoved"_s, u"firstNum"_s,
                u"lastNum"_s, u"menuGroups"_s, u"paymentTypes"_s, u"tips"_s, u"taxData"_s, u"indoorQty"_s,
                u"indoorTotal"_s, u"outdoorQty"_s, u"outdoorTotal"_s, u"date"_s, u"content"_s}));
        // Tax entries are written without their amounts: only id, name, type and percent appear.
        // `content` is null because fillContent has not been called on this report.
        const JsonObject expected = test::jsonOf(
            "{\"total\":12.0,\"qty\":3,\"clients\":1,\"guests\":2,\"avg\":12.8,\"discounts\":1.5,"
            "\"qtyCanceled\":1,\"totalCanceled\":4.25,\"qtyRemoved\":2,\"totalRemoved\":7.0,"
            "\"firstNum\":\"A-0001\",\"lastNum\":\"A-0009\","
            "\"menuGroups\":[{\"col1\":\"3.30\",\"title\":\"Drinks\",\"col2\":\"\",\"isLine\":false,"
            "\"isTitle\":false},{\"col1\":\"9.50\",\"title\":\"Food\",\"col2\":\"\",\"isLine\":false,"
            "\"isTitle\":false}],"
            "\"paymentTypes\":[{\"col1\":\"14.80\",\"title\":\"Cash\",\"col2\":\"\",\"isLine\":false,"
            "\"isTitle\":false}],"
            "\"tips\":null,"
            "\"taxData\":[{\"id\":1,\"name\":\"Tax 1\",\"tax_type\":2,\"percent\":21.0}],"
            "\"indoorQty\":1,\"indoorTotal\":12.8,\"outdoorQty\":0,\"outdoorTotal\":0.0,"
            "\"date\":\"2024-05-01 23:10:00\",\"content\":null}");
        QCOMPARE(written, expected);
    }

    void jsonOfContentRows()
    {
        CashShiftReport report(u"d"_s);
        report.fillContent(u"en", false);
        const JsonObject written = test::throughText(report.toJson());
        const JsonArray rows = written.value(u"content"_s).toArray();
        QCOMPARE(rows.size(), report.content->size());
        // A separator row carries the same five keys as the others, with empty texts rather than
        // nulls, so the flags alone tell the kinds of row apart.
        QCOMPARE(rows.at(0).toMap(),
            test::jsonOf("{\"col1\":\"\",\"title\":\"\",\"col2\":\"\",\"isLine\":true,\"isTitle\":false}"));
        QCOMPARE(rows.at(1).toMap(),
            test::jsonOf("{\"col1\":\"d\",\"title\":\"Date\",\"col2\":\"\",\"isLine\":false,"
                         "\"isTitle\":false}"));
    }
};

QTEST_GUILESS_MAIN(TestCashShiftReport)
#include "tst_cash_shift_report.moc"
