// The printed documents: customer receipt and proforma invoice, local and
// online kitchen tickets, the two reports and the test page, byte for byte
// against the fixtures in tests/printer/fixtures, and the rules that decide
// what each block shows.
//
// QUELBY_UPDATE_FIXTURES=1 rewrites the fixtures (bytes and a readable
// rendering) from the current layouts; look at the renderings before
// committing them.
#include "escpos_render.h"
#include "l10n/app_localizations.h"
#include "print_documents.h"
#include "printer/esc_pos_generator.h"
#include "printer/kitchen_layout.h"
#include "printer/print_text.h"
#include "printer/print_texts.h"
#include "printer/receipt_layout.h"
#include "printer/report_layout.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

using Build = std::function<QByteArray()>;

// Without QUELBY_TEST_SOURCE_DIR the variable reads as an empty string and the path starts at
// "/tests/printer/fixtures/", so the build or the shell that starts the test has to export the
// source directory. An empty name gives the fixture directory itself, which golden() uses to
// create it.
QString fixturePath(const QString &name)
{
    return qEnvironmentVariable("QUELBY_TEST_SOURCE_DIR") + u"/tests/printer/fixtures/"_s + name;
}

// The document as paper shows it, for looking for texts.
QString paper(const QByteArray &bytes, PrinterPaperSize size = PrinterPaperSize::mm80)
{
    // The renderer is told the columns at normal width: 32 on 58 mm and 48 on 80 mm. The size has
    // to be the one the document was built for, because the bytes are laid out for that width; a
    // caller that builds for 58 mm therefore passes the size here too.
    return standin::renderEscPos(bytes, size == PrinterPaperSize::mm58 ? 32 : 48);
}

// QVERIFY2 in a helper leaves only the helper, not the test slot that called it. A slot that goes
// on checking after this call has to ask QTest::currentTestFailed() and return by itself, as
// onlineTicket does. The first text that is wrong ends the check, so later ones in the lists are
// not reported in that run.
void checkTexts(const QString &text, const QStringList &present, const QStringList &absent)
{
    for (const QString &wanted : present)
        QVERIFY2(text.contains(wanted), qPrintable(wanted + u" missing in\n"_s + text));
    for (const QString &unwanted : absent)
        QVERIFY2(!text.contains(unwanted), qPrintable(unwanted + u" present in\n"_s + text));
}

// Each pattern matches a row of the paper; the paper is shown when one does
// not.
void checkRowPatterns(const QString &text, const QStringList &rows)
{
    for (const QString &row : rows) {
        // MultilineOption lets "^" and "$" match at the start and end of each printed row instead
        // of the whole paper. A pattern can so demand that a quantity opens its row, as in
        // "^\|\s*3\s+\?".
        const QRegularExpression pattern(row, QRegularExpression::MultilineOption);
        if (!pattern.match(text).hasMatch())
            qWarning().noquote() << text;
        QVERIFY2(pattern.match(text).hasMatch(), qPrintable(row + u" missing"_s));
    }
}

// Hands out the address of the catalogue that lookup() returns by reference. The tests keep such
// pointers inside closures that run later, so the catalogue has to outlive the call.
const AppLocalizations *spanish()
{
    return &AppLocalizations::lookup(u"es"_s);
}

// The same network printer with the cash-drawer setting on. drawerPulseAfterCut shows what it
// changes: a cash receipt ends with the drawer pulse after the cut, a card receipt with the cut
// alone.
PrinterSettings drawerPrinter(PrinterPaperSize size)
{
    PrinterSettings printer = networkPrinter(size);
    printer.openCashBox = true;
    return printer;
}

// A bill that is still to be paid: a new order, no invoices, no tips and noPayment set. The total
// is fixed at 45 so the gratuity lines can be worked out by hand: 10% is 4.50 and 15% is 6.75, the
// figures receiptBlocks looks for.
PrintTask proformaTask()
{
    PosOrder order = tableOrder();
    order.status = OrderStatus::isNew;
    PrintTask task = receiptTask(order);
    task.noPayment = true;
    task.invoices.clear();
    task.tips = 0;
    task.total = 45;
    return task;
}

// An Italian bill: accented dish names, options and a comment.
PrintTask italianTask()
{
    PrintTask task = receiptTask();
    // These lines replace the ones receiptTask() came with, so its members and options, which hang
    // on the old item ids, have to go as well. The new option is filed under "i2" and so prints
    // below the Tiramisù line.
    task.items = {orderLine(u"i1"_s, u"Caffè"_s, 1.2, 2),
        orderLine(u"i2"_s, u"Tiramisù della casa"_s, 5.5, 1),
        orderLine(u"i3"_s, u"Spaghetti più piccanti"_s, 9, 1), orderLine(u"i4"_s, u"Crème brûlée"_s, 6, 1)};
    task.members.clear();
    task.options.clear();
    task.options.insert(ItemId(u"i2"_s), {orderLine(u"i2o"_s, u"Panna è fresca"_s, 0, 1)});
    task.order->comment = u"Perché così"_s;
    return task;
}

// A kitchen ticket whose quantities take more than one character.
PrintTask bigQuantitiesTask()
{
    // Built from the bare task type instead of receiptTask(), so this function adds an order and
    // two items and nothing else. With the order comment cleared too, the fixture stays centred on
    // the quantity column.
    PrintTask task(u"o-2024-0002"_s, PrintTaskType::kitchen);
    task.order = tableOrder();
    task.order->comment.clear();
    PosOrderItem half = orderLine(u"k2"_s, u"Crème brûlée"_s, 6, 3);
    // A quantity with a split above one prints as a fraction: three with a split of two becomes
    // "3/2", which goldenDecodesToText expects in front of "Crème brûlée". The other line covers a
    // plain quantity of two digits, "12".
    half.split = 2;
    task.items = {orderLine(u"k1"_s, u"Caffè macchiato"_s, 1.4, 12), half};
    return task;
}

PrintTask kitchenTask()
{
    PosOrder order = tableOrder();
    order.orderType = 2;
    order.code = u"D-305"_s;
    PrintTask task = receiptTask(order);
    task.taskType = PrintTaskType::kitchen;
    // A name long enough to wrap into several segments on 58 mm, together with a comment on the
    // line. kitchenLines relies on both: it looks for "caramelizada", the last word of the name,
    // and for the comment below it.
    PosOrderItem comment = orderLine(u"l6"_s, u"Tortilla de patatas con cebolla caramelizada"_s, 8, 12, 2);
    comment.comment = u"Poco hecha, sin sal"_s;
    task.items.append(comment);
    task.others = {orderLine(u"x1"_s, u"Café con leche"_s, 1.6, 2)};
    return task;
}

// A long business name, order comment and delivery address, in Spanish or
// Italian: on 58 mm paper every one is longer than a line.
struct LongTexts
{
    QString business;
    QString comment;
    QString street;
    QString city;
};

// Any language other than "it" gets the Spanish texts. The texts hold plain letters without
// accents, so the words looked for on the paper do not depend on how accents are folded.
LongTexts longTexts(const QString &language)
{
    if (language == u"it"_s) {
        return {u"Osteria Perche da Mario"_s, u"Aggiungere origano e peperoncino, senza formaggio"_s,
            u"Via Giuseppe Garibaldi 128, scala B"_s, u"Castelnuovo di Garfagnana"_s};
    }
    return {u"Restaurante Mirador de la Bahia"_s, u"Anadir oregano y guindilla, sin queso rallado"_s,
        u"Avenida de los Descubrimientos 128"_s, u"Villanueva de la Serena"_s};
}

PrintContext longContext(const QString &language)
{
    PrintContext context = printContext(&AppLocalizations::lookup(language));
    // The long name goes into the company name of the receipt settings, while the Italian fixture
    // changes the restaurant's name. longTextsBreakBetweenWords expects it on the kitchen ticket
    // as well as on the proforma.
    context.receiptConfig->companyName = longTexts(language).business;
    // At double width a line holds half the letters, 16 instead of 32 on 58 mm. This makes the
    // kitchen rows the harder case for breaking between words.
    context.posConfig->kitchenReceiptFontBig = true;
    return context;
}

// Works on its own copy of the task and returns it. The order and the address are used without a
// check, so the task passed in must have both; those from receiptTask() do. Order type 2 makes the
// document a delivery, so that the street and the city are printed.
PrintTask withLongTexts(PrintTask task, const QString &language)
{
    const LongTexts texts = longTexts(language);
    task.order->orderType = 2;
    task.order->code = u"D-305"_s;
    task.order->comment = texts.comment;
    task.address->address1 = texts.street;
    task.address->city = texts.city;
    return task;
}

PrintTask longKitchenTask(const QString &language)
{
    PrintTask task = withLongTexts(receiptTask(), language);
    task.taskType = PrintTaskType::kitchen;
    return task;
}

PrintTask longProformaTask(const QString &language)
{
    PrintTask task = withLongTexts(proformaTask(), language);
    return task;
}

// Each word as the paper shows it: a double-width letter is followed by a
// blank in the rendering; a heading may print in capitals.
bool showsWhole(const QString &paper, const QString &word)
{
    // Tries four spellings of the word. For "Pan" these are "Pan", "P a n", "PAN" and "P A N". A
    // word that was split over two rows matches none of them, because the row end and the frame
    // stand between its letters.
    for (const QString &form : {word, word.toUpper()}) {
        QString spaced;
        for (const QChar c : form)
            spaced += spaced.isEmpty() ? QString(c) : u' ' + QString(c);
        if (paper.contains(form) || paper.contains(spaced))
            return true;
    }
    return false;
}

// A split of one prints the bare count, and kitchenWideQuantityKeepsDishWords raises it to two to
// get "12/2". The menu id tells lines of the same dish apart from others: onlineTask() gives one
// id to two lines that the ticket is expected to merge.
OrderItem onlineLine(qint64 id, const QString &title, qint64 count, const QString &menuId = QString())
{
    OrderItem line;
    line.id = id;
    line.title = title;
    line.count = count;
    line.split = 1;
    line.menuId = menuId;
    line.price = 4;
    return line;
}

PrintTaskOnline onlineTask()
{
    PrintTaskOnline task;
    task.restaurantName = u"Café Ñandú"_s;
    task.tableName = u"7"_s;
    task.orderTime = u"13:04"_s;
    task.timeAgo = u"15 min"_s;
    task.itemsCount = u"5 items"_s;
    task.orderNumber = u"W-12"_s;
    task.comment = u"Alergia: frutos secos"_s;
    // The heading and the info row travel in the same list as the dishes and differ from them only
    // by their flags. Both have the id 0 and no count, so nothing in the options map, which is
    // keyed by line id, belongs to them.
    OrderItem heading = onlineLine(0, u"Pedido W-12"_s, 0);
    heading.isOrder = true;
    OrderItem info = onlineLine(0, u"Segundo turno"_s, 0);
    info.isInfo = true;
    task.items = {heading, onlineLine(11, u"Croquetas de jamón"_s, 1, u"m-cro"_s),
        onlineLine(12, u"Croquetas de jamón"_s, 2, u"m-cro"_s),
        onlineLine(13, u"Pizza Margherita grande"_s, 1, u"m-piz"_s), info};
    task.options.insert(13, {onlineLine(131, u"Extra de mozzarella"_s, 2, u"m-moz"_s)});
    task.others = {onlineLine(21, u"Caña"_s, 2, u"m-cana"_s)};
    return task;
}

CashShiftReport cashShiftReport()
{
    CashShiftReport report(u"01/05/2024 23:10"_s);
    report.total = 1234.5;
    report.qty = 87;
    report.clients = 31;
    report.guests = 52;
    report.avg = 39.82;
    report.discounts = 12.4;
    report.qtyRemoved = 1;
    report.totalRemoved = 8.5;
    report.qtyCanceled = 2;
    report.totalCanceled = 19.9;
    report.firstNum = u"A-1"_s;
    report.lastNum = u"A-31"_s;
    // Group and payment rows take amounts as text that is already formatted, whereas the fields
    // above are numbers. A payment row leaves out the third value, the quantity.
    report.menuGroups = QList<CashShiftReportRow> {
        CashShiftReportRow::value(u"Bebidas y cafés especiales"_s, u"310.20"_s, u"95"_s)};
    report.paymentTypes = QList<CashShiftReportRow> {CashShiftReportRow::value(u"Efectivo"_s, u"800.00"_s),
        CashShiftReportRow::value(u"Tarjeta"_s, u"434.50"_s)};
    PosTaxData vat;
    vat.name = u"IVA"_s;
    vat.taxType = TaxType::valueAdded;
    vat.percent = 10;
    vat.amount = 112.23;
    vat.amountTotal = 1122.27;
    report.taxData = {vat};
    report.indoorQty = 25;
    report.indoorTotal = 1000;
    report.outdoorQty = 6;
    report.outdoorTotal = 234.5;
    return report;
}

// One delivery that is paid and one that is not, for the same courier. The first has 25.50 in cash
// and nothing due; the second has its whole 18 due.
CouriersReport couriersReport()
{
    CouriersReport report(u"01/05/2024 23:10"_s);
    CouriersReportRow first;
    first.courierId = u"c1"_s;
    first.code = u"D-301"_s;
    first.total = 25.5;
    first.due = 0;
    PaymentMethodAmounts paid;
    paid.add(PosPaymentMethod::cash, 25.5);
    first.paymentMethods = paid;
    CouriersReportRow second = first;
    second.code = u"D-305"_s;
    second.total = 18;
    second.due = 18;
    // The second row began as a copy of the first and would otherwise still carry its 25.50 in
    // cash. Resetting leaves the payment methods unset, which is a different state from an empty
    // set of amounts.
    second.paymentMethods.reset();
    report.data = QList<CouriersReportRow> {first, second};
    return report;
}

} // namespace

// The test tables store closures in their columns, so both function types are made known to the
// meta-type system. The macro has to stand at global scope, after the includes that define the
// types. Build is an alias of the first type and is covered by it. The comma in the second one
// sits inside parentheses, so the preprocessor still sees one macro argument.
Q_DECLARE_METATYPE(std::function<QByteArray()>)
Q_DECLARE_METATYPE(std::function<void(quelby::PrintContext &, quelby::PrintTask &)>)

class TestPrintLayouts : public QObject
{
    Q_OBJECT

private slots:
    // Each row names a fixture, a closure that builds the document and the width to render it at.
    // The closures run in golden(), one per row, and not while the table is filled. To add a
    // document, add a row here and write its fixture with the update variable set.
    void golden_data()
    {
        // The base name of the fixture: golden() adds ".bin" for the bytes it compares and ".txt"
        // for the readable rendering. It must be unique in the table, or two rows would write and
        // check the same file.
        QTest::addColumn<QString>("name");
        QTest::addColumn<Build>("build");
        // Columns for the rendering only; the comparison is on bytes and does not use it. It has
        // to follow the paper size inside the closure, 32 for 58 mm and 48 for 80 mm, or the .txt
        // file shows lines broken where the paper does not break them.
        QTest::addColumn<int>("paperWidth");

        QTest::newRow("receipt 58 mm") << u"receipt_58"_s << Build([] {
            return buildReceipt(printContext(), drawerPrinter(PrinterPaperSize::mm58), receiptTask());
        }) << 32;
        QTest::newRow("receipt 80 mm with TicketBAI") << u"receipt_80_tbai"_s << Build([] {
            PrintContext context = printContext();
            context.restaurant->enableTbai = true;
            PosOrder order = tableOrder();
            // Identifier and QR address are set together here. The receiptBlocks row "TicketBAI
            // series and number" sets the address but no identifier and expects the invoice number
            // without a QR code.
            order.tbaiId = u"TBAI-95123456-010524-ABCDEFGHIJKLM-123"_s;
            order.tbaiQrUrl
                = u"https://tbai.example.test/qr/?id=TBAI-95123456-010524-ABCDEFGHIJKLM-123&s=A&nf=17&i=33.55&cr=123"_s;
            return buildReceipt(context, networkPrinter(), receiptTask(order));
        }) << 48;
        QTest::newRow("proforma with tips and pay link, Spanish") << u"proforma_es"_s << Build([] {
            PrintContext context = printContext(spanish());
            // The pay link is an experimental setting of the restaurant. On an unpaid bill such as
            // this one it stands next to the gratuity lines; the receiptBlocks row "pay link,
            // paid" covers the text shown once the order is settled.
            context.restaurant->experimental->qrPaymentEnabled = true;
            return buildReceipt(context, networkPrinter(), proformaTask());
        }) << 48;
        // Bytes straight from the generator, with no document around them. take() hands over what
        // was written so far, so it has to come after drawer().
        QTest::newRow("drawer pulse") << u"drawer"_s << Build([] {
            EscPosGenerator gen(PrinterPaperSize::mm80);
            gen.drawer();
            return gen.take();
        }) << 48;
        QTest::newRow("local kitchen ticket, big font") << u"kitchen_local_big"_s << Build([] {
            PrintContext context = printContext();
            context.posConfig->kitchenReceiptFontBig = true;
            return buildKitchenTicket(context, networkPrinter(), kitchenTask());
        }) << 48;
        // Built for 58 mm, where the merged croquette line, the pizza with its option and the
        // second list all have to fit 32 columns. The empty last argument is the delivery address,
        // which onlineTicket fills in.
        QTest::newRow("online kitchen ticket, merged") << u"kitchen_online"_s << Build([] {
            return buildOnlineKitchenTicket(
                printContext(), networkPrinter(PrinterPaperSize::mm58), onlineTask(), QString());
        }) << 32;
        QTest::newRow("cash-shift report") << u"report_cash_shift"_s << Build([] {
            CashShiftReport report = cashShiftReport();
            return buildCashShiftReport(printContext(), networkPrinter(), report);
        }) << 48;
        QTest::newRow("couriers report, 58 mm") << u"report_couriers_58"_s << Build([] {
            CouriersReport report = couriersReport();
            return buildCouriersReport(printContext(), networkPrinter(PrinterPaperSize::mm58), report);
        }) << 32;
        QTest::newRow("test page") << u"test_page_80"_s
                                   << Build([] { return buildTestPage(PrinterPaperSize::mm80); }) << 48;
        QTest::newRow("Italian receipt, accented names") << u"receipt_it"_s << Build([] {
            PrintContext context = printContext(&AppLocalizations::lookup(u"it"_s));
            context.restaurant->name = u"Trattoria Però"_s;
            return buildReceipt(context, networkPrinter(), italianTask());
        }) << 48;
        QTest::newRow("Spanish receipt, 58 mm") << u"receipt_es_58"_s << Build([] {
            return buildReceipt(
                printContext(spanish()), networkPrinter(PrinterPaperSize::mm58), receiptTask());
        }) << 32;
        // Two languages with two documents each add four rows. The fixture names end in the
        // language code, so a further language here needs its texts in longTexts() and two more
        // fixtures.
        for (const QString &language : {u"es"_s, u"it"_s}) {
            QTest::addRow("kitchen ticket, 58 mm, long texts, %s", qPrintable(language))
                << u"kitchen_58_long_"_s + language << Build([language] {
                       // The language is captured by value. The closure runs long after the loop
                       // has ended, when a reference to the loop variable would point at nothing.
                       return buildKitchenTicket(longContext(language),
                           networkPrinter(PrinterPaperSize::mm58), longKitchenTask(language));
                   })
                << 32;
            QTest::addRow("proforma, 58 mm, long texts, %s", qPrintable(language)) << u"proforma_58_long_"_s
                    + language << Build([language] {
                return buildReceipt(longContext(language), networkPrinter(PrinterPaperSize::mm58),
                    longProformaTask(language));
            }) << 32;
        }
        QTest::newRow("kitchen ticket, big font, 12 and 3/2") << u"kitchen_big_quantities"_s << Build([] {
            PrintContext context = printContext(&AppLocalizations::lookup(u"it"_s));
            context.posConfig->kitchenReceiptFontBig = true;
            return buildKitchenTicket(context, networkPrinter(), bigQuantitiesTask());
        }) << 48;
    }

    // The stored documents as a printer prints them (the renderer starts in
    // the printer's own code table, as a printer does): every accented
    // letter shows, every quantity stays on its row, and names break between
    // words.
    void goldenDecodesToText_data()
    {
        // This table has no build column: the test reads stored fixtures, so each name must also
        // be a row of golden_data. The width has to be the one that row uses.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("paperWidth");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // At double width a letter is followed by a blank, so the space between two words shows as
        // three. The rows pin which accents survive: "è", "ù" and "û" stay, while "é" prints as
        // "e", giving "brûlee" and "Perche". "Caff " and "Tiramis " would mean that a letter was
        // lost, and "Φ" that the code table was not selected.
        QTest::newRow("Italian") << u"receipt_it"_s << 48
                                 << QStringList {u"T R A T T O R I A   P E R Ò"_s, u"Caffè"_s,
                                        u"Tiramisù della"_s, u"Spaghetti più"_s, u"Crème brûlee"_s,
                                        u"Panna è fresca"_s, u"Perche così"_s, u"Cameriere: Wendy Waiter"_s}
                                 << QStringList {u"Caff "_s, u"Tiramis "_s, u"Φ"_s};
        // Here "ü" is expected as "U" and the accents of "Menú del día" are gone. "chocola"
        // followed by a row end would mean that the word was cut instead of being moved to the
        // next row.
        QTest::newRow("Spanish, 58 mm") << u"receipt_es_58"_s << 32
                                        << QStringList {u"C A F E   N A N D U"_s, u"PingUino de"_s,
                                               u"chocolate"_s, u"Menu del dia"_s, u"> Sopa de"_s}
                                        << QStringList {u"Pingü"_s, u"chocola\n"_s, u"Φ"_s};
        // A row that begins with "2 " or "/ " would be the rest of a quantity that did not fit its
        // column, "12" or "3/2" carried over to a second row. The two absent texts catch exactly
        // that.
        QTest::newRow("kitchen, big font") << u"kitchen_big_quantities"_s << 48
                                           << QStringList {u"|1 2     C a f f è   m a c c h i a t o"_s,
                                                  u"|3 / 2   C r è m e   b r û l e e"_s}
                                           << QStringList {u"|2 "_s, u"|/ "_s};
    }
    // Checks the stored bytes, not what the layouts print now; golden() ties the two together.
    // Slots run in the order they are declared, so in a run that rewrites the fixtures this test
    // still sees the files from before, and a second run is needed to check the new ones.
    void goldenDecodesToText()
    {
        QFETCH(QString, name);
        QFETCH(int, paperWidth);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFile stored(fixturePath(name + u".bin"_s));
        QVERIFY2(stored.open(QIODevice::ReadOnly), qPrintable(stored.fileName()));
        const QString rendering = standin::renderEscPos(stored.readAll(), paperWidth);
        checkTexts(rendering, present, absent);
    }

    // Without the document's code-table selection, a printer in its own
    // table prints another letter for "è".
    void printerDefaultTableShowsUnselectedBytes()
    {
        // Row 0 of the rendering is the frame, so the text is taken from row 1. The byte 0xE8
        // shows as "Φ" in the table the renderer starts with, which is why "Φ" is listed as an
        // absent text in goldenDecodesToText_data.
        QCOMPARE(standin::renderEscPos(QByteArray("non \xE8 inclusa\n"), 48).section(u'\n', 1, 1).trimmed(),
            u"|non Φ inclusa                                   |"_s);
        // The same byte, with the table command in front, reads as "è". The command has to come
        // before the text, because it affects only the bytes that follow it.
        QByteArray selected = EscPosGenerator::codeTableCommand() + QByteArray("non \xE8 inclusa\n");
        QVERIFY(standin::renderEscPos(selected, 48).contains(u"non è inclusa"_s));
    }
    void golden()
    {
        QFETCH(QString, name);
        QFETCH(Build, build);
        QFETCH(int, paperWidth);
        const QByteArray bytes = build();
        const QString rendering = standin::renderEscPos(bytes, paperWidth);
        // In update mode the files are written first and the comparison below still runs, now
        // against the file just written. Only the presence of the variable counts, so setting it
        // to 0 also rewrites the fixtures.
        if (qEnvironmentVariableIsSet("QUELBY_UPDATE_FIXTURES")) {
            QDir().mkpath(fixturePath({}));
            // Both files are local to this block and are flushed and closed when it ends. The
            // comparison opens the .bin file again afterwards, so it must stay outside the block,
            // or it could read a file that is not complete yet.
            QFile bin(fixturePath(name + u".bin"_s));
            QVERIFY(bin.open(QIODevice::WriteOnly));
            bin.write(bytes);
            QFile text(fixturePath(name + u".txt"_s));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(rendering.toUtf8());
        }
        // A row without a stored file fails here and names the path. That is the normal result for
        // a new row until its fixture has been written.
        QFile stored(fixturePath(name + u".bin"_s));
        QVERIFY2(stored.open(QIODevice::ReadOnly), qPrintable(stored.fileName()));
        const QByteArray expected = stored.readAll();
        // QCOMPARE leaves the slot at the first difference, so both papers are printed before it.
        // The difference can then be read as text, not just as bytes.
        if (bytes != expected) {
            qWarning().noquote() << "printed:\n"
                                 << rendering << "\nfixture:\n"
                                 << standin::renderEscPos(expected, paperWidth);
        }
        // Compared as hex with a blank between the bytes, so a failure message shows readable
        // codes even for control bytes. The result is the same as comparing the bytes themselves.
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
    }

    // On 58 mm and 80 mm paper, no word of the business name, the order
    // comment, the address or the closing line is broken: texts longer than
    // a line break between words at what the line holds in their width.
    void longTextsBreakBetweenWords_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<PrinterPaperSize>("size");
        QTest::addColumn<bool>("kitchen");
        // Two languages, two paper widths and two documents make eight rows. The 80 mm rows guard
        // against a break rule that would work only at the narrow width.
        for (const QString &language : {u"es"_s, u"it"_s}) {
            for (const PrinterPaperSize paper : {PrinterPaperSize::mm58, PrinterPaperSize::mm80}) {
                const char *size = paper == PrinterPaperSize::mm58 ? "58" : "80";
                QTest::addRow("kitchen, %s, %s mm", qPrintable(language), size) << language << paper << true;
                QTest::addRow("proforma, %s, %s mm", qPrintable(language), size)
                    << language << paper << false;
            }
        }
    }
    void longTextsBreakBetweenWords()
    {
        QFETCH(QString, language);
        QFETCH(PrinterPaperSize, size);
        QFETCH(bool, kitchen);
        const PrintContext context = longContext(language);
        const QByteArray bytes = kitchen
            ? buildKitchenTicket(context, networkPrinter(size), longKitchenTask(language))
            : buildReceipt(context, networkPrinter(size), longProformaTask(language));
        const QString printed = paper(bytes, size);
        const LongTexts texts = longTexts(language);
        QStringList long_ {texts.business, texts.comment, texts.street, texts.city};
        // The closing line asks the guest to pay the server and belongs to the proforma, so it is
        // looked for only there. It comes from the catalogue of the context and is therefore
        // checked in the language of the row.
        if (!kitchen)
            long_.append(context.text(print_texts::kPayYourServer));
        for (const QString &text : std::as_const(long_)) {
            // The text goes through prepareText() first, because the paper shows the prepared
            // letters and not the ones entered. Then it is split at everything that is not a
            // letter, digit or underscore: "Via Giuseppe Garibaldi 128, scala B" gives Via,
            // Giuseppe, Garibaldi, 128, scala and B. Without the Unicode option "\w" covers ASCII
            // only, so an accented letter would also end a word.
            const QStringList words
                = prepareText(text).split(QRegularExpression(u"[^\\w]+"_s), Qt::SkipEmptyParts);
            for (const QString &word : words)
                QVERIFY2(showsWhole(printed, word), qPrintable(word + u" broken in\n"_s + printed));
        }
    }

    void receiptFoldsHeaderAndNames()
    {
        const QString text = paper(buildReceipt(printContext(), networkPrinter(), receiptTask()));
        QVERIFY2(text.contains(u"C A F E   N A N D U"_s), qPrintable(text)); // double width
        QVERIFY(text.contains(u"PingUino de"_s));
        QVERIFY(text.contains(u"Calle Mayor 5"_s));
        QVERIFY(text.contains(u"Phone 944 000 111"_s));
    }

    // Each row changes the standard context and task by one thing and lists texts that must and
    // must not appear. The change gets both by reference and runs just before the receipt is
    // built, so a row starts from the same data whatever the rows before it did.
    void receiptBlocks_data()
    {
        QTest::addColumn<std::function<void(PrintContext &, PrintTask &)>>("change");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        using Change = std::function<void(PrintContext &, PrintTask &)>;

        // The change is empty: this row describes the standard receipt that the other rows start
        // from. The 21.45 received in cash and the 1.45 of change mean that 20.00 of it was kept.
        // The absent texts belong to the proforma, the invoice number and the QR codes, each of
        // which needs a setting that other rows switch on.
        QTest::newRow("paid receipt")
            << Change([](PrintContext &, PrintTask &) {})
            << QStringList {u"Received Efectivo"_s, u"21.45"_s, u"Change"_s, u"1.45"_s, u"Received Tarjeta"_s,
                   u"14.55"_s, u"Tips"_s, u"IVA, 10.0%"_s, u"Service charge, 10.0%"_s, u"Discount"_s,
                   u"27.73"_s, u"Order: #A-17"_s, u"Zone: Terraza"_s, u"Table 7"_s, u"Waiter: Wendy Waiter"_s,
                   u"Guests: 2"_s, u"Customer: Ana Garcia"_s, u"Wifi access:"_s, u"Password: cafe2024"_s,
                   u"01/05/24 13:25"_s}
            << QStringList {u"PROFORMA"_s, u"% is...."_s, u"Invoice:"_s, u"[QR"_s};
        // Only money received is listed: a card attempt the terminal
        // declined (removed) or never answered (new) is none.
        QTest::newRow("a declined card attempt and one unanswered") << Change(
            [](PrintContext &, PrintTask &task) {
                // The card payment is copied before the list is replaced. Both attempts have the
                // full 33.55, so an attempt counted by mistake would be plain to see as a
                // "Received Tarjeta" row. The cash invoice is put last, which also shows that
                // attempts ahead of it do not hide it.
                PosInvoice declined = task.invoices.last();
                declined.amount = 33.55;
                declined.status = InvoiceStatus::removed;
                PosInvoice unanswered = declined;
                unanswered.status = InvoiceStatus::isNew;
                task.invoices = {declined, unanswered, task.invoices.first()};
            }) << QStringList {u"Received Efectivo"_s, u"21.45"_s} << QStringList {u"Received Tarjeta"_s};
        // Replaces the whole task instead of changing it, so nothing of the paid order is left.
        // The dotted figures are 10% and 15% of the total of 45 from proformaTask().
        QTest::newRow("proforma: tips, no payments")
            << Change([](PrintContext &, PrintTask &task) { task = proformaTask(); })
            << QStringList {u"PROFORMA INVOICE"_s, u"A Gratuity is not included"_s, u"10% is....4.50"_s,
                   u"15% is....6.75"_s, u"-- Please pay your server --"_s}
            << QStringList {u"Received"_s, u"Change"_s};
        // The order has a number of its own, F-88, and it must still not print: with TicketBAI on,
        // the number is taken from the QR address, and here there is none. The next row uses the
        // same number with TicketBAI off and expects it.
        QTest::newRow("TicketBAI without QR address: no invoice line") << Change(
            [](PrintContext &context, PrintTask &task) {
                context.restaurant->enableTbai = true;
                task.order->invoiceNumber = u"F-88"_s;
            }) << QStringList {} << QStringList {u"Invoice:"_s};
        QTest::newRow("no TicketBAI: invoice number")
            << Change([](PrintContext &, PrintTask &task) { task.order->invoiceNumber = u"F-88"_s; })
            << QStringList {u"Invoice: F-88"_s} << QStringList {};
        // The invoice number is put together from the query of the QR address: "s" gives the
        // series TB and "nf" the number 2024-17, printed with a blank between them.
        QTest::newRow("TicketBAI series and number") << Change([](PrintContext &context, PrintTask &task) {
            context.restaurant->enableTbai = true;
            task.order->tbaiQrUrl = u"https://tbai.example.test/qr/?s=TB&nf=2024-17"_s;
        }) << QStringList {u"Invoice: TB 2024-17"_s} << QStringList {u"[QR"_s};
        // The date comes from the first time that can be read. The standard receipt shows the
        // update, 13:25; with that unreadable it is the creation, 13:04; and in the next row, with
        // both unusable, the current time of the context, 13:30.
        QTest::newRow("unreadable update: created time")
            << Change([](PrintContext &, PrintTask &task) { task.order->updated = u"yesterday"_s; })
            << QStringList {u"01/05/24 13:04"_s} << QStringList {};
        QTest::newRow("no readable time: now") << Change([](PrintContext &, PrintTask &task) {
            task.order->updated.clear();
            task.order->created = u"?"_s;
        }) << QStringList {u"01/05/24 13:30"_s} << QStringList {};
        // On a settled order the same link is offered as a way to the digital invoice, so the
        // caption must change and "Scan to pay" must be gone. The link is checked together with
        // its module size as the renderer reports them.
        QTest::newRow("pay link, paid")
            << Change([](PrintContext &context, PrintTask &) {
                   context.restaurant->experimental->qrPaymentEnabled = true;
               })
            << QStringList {u"Scan to get digital invoice"_s,
                   u"[QR module 6: https://pay.example.test/order/o-2024-0001?lang=es]"_s}
            << QStringList {u"Scan to pay"_s};
        // Type 1 is pick-up and type 2, in the next row, delivery. The receipt shows the name from
        // the order-type data, "Para llevar", whereas the kitchen ticket takes its wording from
        // the catalogue: kitchenPlace expects "Pick-up A-17" for the same type.
        QTest::newRow("pick-up: order type name, no zone")
            << Change([](PrintContext &, PrintTask &task) { task.order->orderType = 1; })
            << QStringList {u"Para llevar"_s} << QStringList {u"Zone:"_s, u"Table 7"_s, u"Delivery"_s};
        QTest::newRow("delivery price") << Change([](PrintContext &, PrintTask &task) {
            task.order->orderType = 2;
            task.order->deliveryPrice = 2.5;
        }) << QStringList {u"Domicilio"_s, u"Delivery"_s, u"2.50"_s}
                                        << QStringList {};
        QTest::newRow("extended invoice FA")
            << Change([](PrintContext &, PrintTask &task) {
                   // With this kind of invoice the fiscal data of the customer take the place of
                   // the personal ones: the fiscal name stands after "Customer:" and the e-mail is
                   // gone. The leading "Ñ" is expected as a small "n", and for the address only
                   // its first word is looked for, so it does not matter where the rest wraps.
                   task.order->extendedInvoice = u"FA"_s;
                   task.order->extendedTba = true;
                   task.customer->fiscalName = u"Ñandú Eventos SL"_s;
                   task.customer->fiscalAddress = u"Gran Vía 1"_s;
                   task.customer->fiscalZip = u"48011"_s;
                   task.customer->fiscalRegime = u"01"_s;
                   task.customer->taxId = u"B48000000"_s;
               })
            << QStringList {u"Customer: nandu Eventos SL"_s, u"Address Gran"_s, u"Fiscal regime 01"_s,
                   u"Postal code 48011"_s, u"B48000000"_s}
            << QStringList {u"ana@example.test"_s};
    }
    void receiptBlocks()
    {
        QFETCH(std::function<void(PrintContext &, PrintTask &)>, change);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        PrintContext context = printContext();
        PrintTask task = receiptTask();
        change(context, task);
        const QString text = paper(buildReceipt(context, networkPrinter(), task));
        checkTexts(text, present, absent);
        if (QTest::currentTestFailed())
            return;
    }

    // The customer's address, phone and e-mail print only when the
    // restaurant prints the client and the order goes to an address; the
    // name prints always.
    void receiptClientContact_data()
    {
        QTest::addColumn<bool>("printClient");
        QTest::addColumn<bool>("delivery");
        QTest::addColumn<bool>("contact");
        // All eight combinations of the three switches, so that each condition is seen to matter
        // by itself and not only together with the others.
        for (const bool printClient : {true, false}) {
            for (const bool delivery : {true, false}) {
                for (const bool contact : {true, false}) {
                    QTest::addRow("print_client %s, %s, %s", printClient ? "on" : "off",
                        delivery ? "delivery" : "table", contact ? "phone and e-mail" : "no contact")
                        << printClient << delivery << contact;
                }
            }
        }
    }
    void receiptClientContact()
    {
        QFETCH(bool, printClient);
        QFETCH(bool, delivery);
        QFETCH(bool, contact);
        PrintContext context = printContext();
        context.receiptConfig->printClient = printClient;
        PrintTask task = receiptTask();
        // A table order loses its address as well as keeping its order type, so neither of them
        // can bring the contact block back.
        if (delivery)
            task.order->orderType = 2;
        else
            task.address.reset();
        if (!contact) {
            task.customer->phone.clear();
            task.customer->email.clear();
        }
        const QString text = paper(buildReceipt(context, networkPrinter(), task));
        QVERIFY2(text.contains(u"Customer: Ana Garcia"_s), qPrintable(text));
        // The block needs both switches. Phone and e-mail also need to be filled in, while the
        // address prints without them: a delivery with no contact still shows "Calle Luna 3". Each
        // QCOMPARE checks both directions, present when expected and absent otherwise.
        const bool block = printClient && delivery;
        QCOMPARE(text.contains(u"Calle Luna 3"_s), block);
        QCOMPARE(text.contains(u"600 111 222"_s), block && contact);
        QCOMPARE(text.contains(u"ana@example.test"_s), block && contact);
    }

    // Names take two lines at most, and a one-letter second line is dropped;
    // the options of a component print every segment.
    void receiptNameLines()
    {
        const QString text
            = paper(buildReceipt(printContext(), networkPrinter(PrinterPaperSize::mm58), receiptTask()),
                PrinterPaperSize::mm58);
        QVERIFY(text.contains(u"Hamburguesa "_s));
        // The lone "y" would be the whole second line of the wrapped name. It is dropped, so no
        // row may show it between blanks.
        QVERIFY(!text.contains(u" y "_s));
        QVERIFY(text.contains(u"> 2x Extra queso"_s) || text.contains(u"> 2x Extra"_s));
        QVERIFY(text.contains(u">> Punto"_s));
    }

    // Drawer and payment method are varied separately: the pulse needs cash and a printer set to
    // open the drawer. Either one alone is not enough.
    void drawerPulseAfterCut_data()
    {
        QTest::addColumn<bool>("opensDrawer");
        QTest::addColumn<PosPaymentMethod>("method");
        QTest::addColumn<bool>("expected");
        QTest::newRow("cash, drawer printer") << true << PosPaymentMethod::cash << true;
        QTest::newRow("card, drawer printer") << true << PosPaymentMethod::card << false;
        QTest::newRow("cash, plain printer") << false << PosPaymentMethod::cash << false;
    }
    void drawerPulseAfterCut()
    {
        QFETCH(bool, opensDrawer);
        QFETCH(PosPaymentMethod, method);
        QFETCH(bool, expected);
        PrintTask task = receiptTask();
        // The standard receipt is paid in two ways. Only one invoice is kept and its method is set
        // by the row, so that no second payment can open the drawer or keep it closed.
        task.invoices.resize(1);
        task.invoices[0].paymentMethod = method;
        PrinterSettings printer = networkPrinter();
        printer.openCashBox = opensDrawer;
        const QByteArray bytes = buildReceipt(printContext(), printer, task);
        const QByteArray cut = QByteArray::fromHex("1d5630");
        // The two comparisons fix the order and the end of the document. With a pulse, it follows
        // the cut directly and is the last thing sent; without one, the cut itself comes last and
        // nothing stands behind it.
        QCOMPARE(bytes.endsWith(cut + QByteArray::fromHex("1b70303330")), expected);
        QCOMPARE(bytes.endsWith(cut), !expected);
    }

    void kitchenItemCount_data()
    {
        QTest::addColumn<QList<qint64>>("quantities");
        QTest::addColumn<QString>("expected");
        // A negative number marks a fragment in this table and never reaches the ticket as a
        // quantity. The first row adds 2 and 1 and leaves the fragment out, which gives 3;
        // counting its quantity of 5 would give 8. Zero takes the singular form, "0 item".
        QTest::newRow("2 + 1 and a fragment") << QList<qint64> {2, 1, -1} << u"3 items"_s;
        QTest::newRow("one") << QList<qint64> {1} << u"1 item"_s;
        QTest::newRow("none") << QList<qint64> {} << u"0 item"_s;
    }
    void kitchenItemCount()
    {
        QFETCH(QList<qint64>, quantities);
        QFETCH(QString, expected);
        PrintTask task(u"o"_s, PrintTaskType::kitchen);
        task.order = tableOrder();
        for (const qint64 quantity : quantities) {
            // The position in the list serves as the id, so the lines get "0", "1" and "2" and
            // stay distinct. A fragment gets the quantity 5, large enough to change the result if
            // it were counted.
            PosOrderItem line
                = orderLine(QString::number(task.items.size()), u"Plato"_s, 1, quantity < 0 ? 5 : quantity);
            line.isFragment = quantity < 0;
            task.items.append(line);
        }
        const QString text = paper(buildKitchenTicket(printContext(), networkPrinter(), task));
        QVERIFY2(text.contains(expected), qPrintable(text));
    }

    void kitchenPlace_data()
    {
        // The column is qint64 and a test row must supply exactly that type, hence the qint64(...)
        // around the plain numbers. A bare 0 would be an int, which QTest refuses at run time.
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<QString>("tableId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("table with area") << qint64(0) << u"t1"_s << u"Table: Terraza - 7"_s;
        // The order points at a table that the context does not know. The ticket must still print,
        // with the label in place.
        QTest::newRow("unknown table") << qint64(0) << u"t9"_s << u"Table: "_s;
        QTest::newRow("pick-up") << qint64(1) << u"t1"_s << u"Pick-up A-17"_s;
        QTest::newRow("delivery") << qint64(2) << u"t1"_s << u"Delivery A-17"_s;
    }
    void kitchenPlace()
    {
        QFETCH(qint64, orderType);
        QFETCH(QString, tableId);
        QFETCH(QString, expected);
        PosOrder order = tableOrder();
        order.orderType = orderType;
        order.tableId = tableId;
        PrintTask task = kitchenTask();
        // Puts back the order with the code A-17 in place of the D-305 that kitchenTask() sets,
        // since the expected texts name A-17. The task keeps its delivery address in all four
        // rows, so the last check shows that the order type alone decides whether "Delivery info:"
        // appears.
        task.order = order;
        const QString text = paper(buildKitchenTicket(printContext(), networkPrinter(), task));
        QVERIFY2(text.contains(expected), qPrintable(text));
        QCOMPARE(text.contains(u"Delivery info:"_s), orderType == 2);
    }

    // At double width on 58 mm a wide quantity ("120", "12/2") never cuts a
    // dish word that fits the line: the name keeps the room its words need
    // and the quantity still prints whole.
    void kitchenWideQuantityKeepsDishWords_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<PrinterPaperSize>("size");
        QTest::newRow("kitchen ticket, 58 mm") << false << PrinterPaperSize::mm58;
        QTest::newRow("kitchen ticket, 80 mm") << false << PrinterPaperSize::mm80;
        QTest::newRow("online kitchen ticket, 58 mm") << true << PrinterPaperSize::mm58;
    }
    void kitchenWideQuantityKeepsDishWords()
    {
        QFETCH(bool, online);
        QFETCH(PrinterPaperSize, size);
        // "Tagliatelle" and "donostiarra" have 11 letters, 22 columns at double width. Beside them
        // "120" takes 6 columns and "12/2" takes 8, so word and quantity come to 28 and 30 of the
        // 32 columns on 58 mm, which leaves hardly any room for padding. "Pan" with 2 is the short
        // case beside them.
        const QStringList names {u"Tagliatelle al ragu"_s, u"Merluza a la donostiarra"_s, u"Pan"_s};
        QByteArray bytes;
        if (online) {
            PrintTaskOnline task = onlineTask();
            task.items = {onlineLine(1, names.at(0), 120), onlineLine(2, names.at(1), 12),
                onlineLine(3, names.at(2), 2)};
            // Twelve with a split of two prints as "12/2", the widest quantity in this test. The
            // local ticket below sets the same split on its second line, so both tickets are held
            // to the same texts.
            task.items[1].split = 2;
            bytes = buildOnlineKitchenTicket(printContext(), networkPrinter(size), task, QString());
        } else {
            PrintTask task = kitchenTask();
            task.others.clear();
            task.items = {orderLine(u"w1"_s, names.at(0), 8, 120), orderLine(u"w2"_s, names.at(1), 9, 12),
                orderLine(u"w3"_s, names.at(2), 1, 2)};
            task.items[1].split = 2;
            PrintContext context = printContext();
            context.posConfig->kitchenReceiptFontBig = true;
            bytes = buildKitchenTicket(context, networkPrinter(size), task);
        }
        const QString printed = paper(bytes, size);
        for (const QString &name : names) {
            for (const QString &word : name.split(u' '))
                QVERIFY2(showsWhole(printed, word), qPrintable(word + u" broken in\n"_s + printed));
        }
        // Looked for in the same way as the words: at double width "12/2" shows as "1 2 / 2". A
        // quantity cut at the edge of its column would not be found.
        for (const QString &quantity : {u"120"_s, u"12/2"_s})
            QVERIFY2(showsWhole(printed, quantity), qPrintable(quantity + u" broken in\n"_s + printed));
    }

    // A name wrapping into three segments prints all of them on a kitchen
    // ticket; an empty second list adds no rule.
    void kitchenLines()
    {
        PrintTask task = kitchenTask();
        task.others.clear();
        const QString text
            = paper(buildKitchenTicket(printContext(), networkPrinter(PrinterPaperSize::mm58), task),
                PrinterPaperSize::mm58);
        QVERIFY2(text.contains(u"Tortilla de patatas con"_s) || text.contains(u"Tortilla de patatas"_s),
            qPrintable(text));
        // This is the last word of the long name. A receipt stops after two lines of a name; a
        // kitchen ticket must go on, because the cook needs all of it.
        QVERIFY(text.contains(u"caramelizada"_s));
        QVERIFY(text.contains(u"> Filete de ternera"_s));
        QVERIFY(text.contains(u">> Punto medio"_s));
        // The comment was entered as "Poco hecha, sin sal", and the paper is expected to show it
        // without the comma.
        QVERIFY(text.contains(u"Poco hecha sin sal"_s));
        // Three rules: under the header, under the delivery block, under the comment.
        QCOMPARE(text.count(u'|' + QString(32, u'-') + u'|'), 3);
    }

    void onlineTicket_data()
    {
        QTest::addColumn<bool>("wholeTable");
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The three rows separate the order type from the table view. A delivery address is passed
        // in each of them, yet "Delivery info:" is expected only for a delivery outside the table
        // view. The table view shows the time at the table and leaves out the item count.
        QTest::newRow("table") << false << qint64(0) << QStringList {u"Table: 7"_s, u"15 min"_s, u"5 items"_s}
                               << QStringList {u"Time at the table"_s, u"Delivery info:"_s};
        QTest::newRow("delivery") << false << qint64(2)
                                  << QStringList {u"Delivery W-12"_s, u"Delivery info:"_s}
                                  << QStringList {u"Table: 7"_s};
        QTest::newRow("table view of a delivery")
            << true << qint64(2) << QStringList {u"Time at the table"_s, u"Delivery W-12"_s}
            << QStringList {u"Delivery info:"_s, u"5 items"_s};
    }
    void onlineTicket()
    {
        QFETCH(bool, wholeTable);
        QFETCH(qint64, orderType);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        PrintTaskOnline task = onlineTask();
        task.wholeTable = wholeTable;
        task.orderType = orderType;
        const QString text
            = paper(buildOnlineKitchenTicket(printContext(), networkPrinter(), task, u"Calle Luna 3"_s));
        checkTexts(text, present, absent);
        // checkTexts() returns here even after a failure, so without this check the slot would go
        // on and report later errors that only follow from the first one.
        if (QTest::currentTestFailed())
            return;
        // The two croquette lines are one row of three.
        QCOMPARE(text.count(u"C r o q u e t a s"_s), 1);
        QVERIFY(text.contains(u"3 "_s));
    }

    void reportGuestRows_data()
    {
        QTest::addColumn<bool>("showGuests");
        QTest::newRow("shown") << true;
        QTest::newRow("left out") << false;
    }
    void reportGuestRows()
    {
        QFETCH(bool, showGuests);
        PrintContext context = printContext();
        // Only the guest rows depend on this setting. The title is checked in both rows of the
        // table, so leaving the guests out cannot pass merely because the report came out empty.
        context.posConfig->showGuestCount = showGuests;
        CashShiftReport report = cashShiftReport();
        const QString text = paper(buildCashShiftReport(context, networkPrinter(), report));
        QCOMPARE(text.contains(u"Sale per guest"_s), showGuests);
        QVERIFY(text.contains(u"Daily Resume"_s));
    }

    // A label longer than its column continues on the next row on 58 mm, the
    // break between two words.
    void reportLongLabel()
    {
        CashShiftReport report = cashShiftReport();
        const QString text
            = paper(buildCashShiftReport(printContext(), networkPrinter(PrinterPaperSize::mm58), report),
                PrinterPaperSize::mm58);
        // The frame "|" in front of each part shows that both stand at the left edge of their row,
        // so the label broke between "cafés" and "especiales". The accent is folded, as in the
        // names on a receipt.
        QVERIFY2(text.contains(u"|Bebidas y cafes"_s) && text.contains(u"\n|especiales"_s), qPrintable(text));
    }

    // Every name prints whatever script it is in: the letters of the code
    // table at their bytes ("€", "–", the curly quotes), letters with marks
    // it lacks without the mark, other scripts in Latin letters, anything
    // else as "?"; the document always prints. Amounts of nine and ten digits and quantities of three and
    // four print whole on one row beside their label or name, on both paper
    // widths; the name wraps instead. Each pattern must match one printed
    // row.
    void receiptPrintsEveryNameAndNumber_data()
    {
        QTest::addColumn<PrinterPaperSize>("size");
        QTest::addColumn<std::function<void(PrintContext &, PrintTask &)>>("change");
        QTest::addColumn<QStringList>("rows");
        using Change = std::function<void(PrintContext &, PrintTask &)>;
        // Reduces the receipt to one line and removes options and members, so that no other row
        // can match the pattern by chance. The closures that use it run after this function has
        // returned, so they capture it by value with [=].
        const auto oneLine = [](PrintTask &task, const QString &name, double price, qint64 quantity) {
            task.items = {orderLine(u"n1"_s, name, price, quantity)};
            task.options.clear();
            task.members.clear();
        };
        for (const PrinterPaperSize size : {PrinterPaperSize::mm58, PrinterPaperSize::mm80}) {
            const char *mm = size == PrinterPaperSize::mm58 ? "58" : "80";
            QTest::addRow("%s mm: restaurant with euro and en dash", mm)
                << size << Change([](PrintContext &context, PrintTask &) {
                       context.restaurant->name = u"Café €5 – menú"_s;
                   })
                << QStringList {u"C A F E   € 5   –   M E N U"_s};
            // The Greek area name has to come out in Latin letters, "Aule". The patterns end at
            // the right frame, so extra characters after the name would fail the row.
            QTest::addRow("%s mm: table with en dash, area in Greek", mm)
                << size << Change([](PrintContext &context, PrintTask &) {
                       context.tables[u"t1"_s].name = u"4 – B"_s;
                       context.areas[u"a1"_s].name = u"Αυλή"_s;
                   })
                << QStringList {u"Table 4 – B\\s*\\|"_s, u"Zone: Aule\\s*\\|"_s};
            QTest::addRow("%s mm: waiter in Cyrillic with an emoji", mm)
                << size
                << Change([](PrintContext &context, PrintTask &) { context.waiters[0].name = u"Саша 😀"_s; })
                << QStringList {u"\\|Waiter: Sasa \\?"_s};
            // The table has the curly double quotes, and they stay. The curly apostrophe in the
            // surname is expected as a plain one, and the Japanese characters as "shou si".
            QTest::addRow("%s mm: customer in Japanese, curly quotes", mm)
                << size << Change([](PrintContext &, PrintTask &task) {
                       task.customer->firstName = u"“Ana”"_s;
                       task.customer->lastName = u"寿司 O’Brien"_s;
                   })
                << QStringList {u"\\|Customer: “Ana” shou si O'Brien"_s};
            QTest::addRow("%s mm: Arabic, Czech and combining marks in wrapped names", mm)
                << size << Change([](PrintContext &, PrintTask &task) {
                       task.items = {orderLine(u"n1"_s, u"شاي Tea"_s, 2, 1),
                           orderLine(u"n2"_s, u"Řízek"_s, 9, 1), orderLine(u"n3"_s, u"Pin\u0303a"_s, 3, 1)};
                       task.options.clear();
                       task.members.clear();
                       task.order->comment = u"Jose\u0301 🌶️ ok"_s;
                   })
                << QStringList {u"\\|1 +shay Tea "_s, u"\\|1 +Rizek "_s, u"\\|1 +Pina "_s, u"\\|Jose ok"_s};
            QTest::addRow("%s mm: total of nine digits", mm)
                << size << Change([](PrintContext &, PrintTask &task) { task.total = 123456789.5; })
                << QStringList {u"\\|Total +123456789\\.50\\|"_s};
            QTest::addRow("%s mm: total and tips of ten digits", mm)
                << size << Change([](PrintContext &, PrintTask &task) {
                       task.total = 1234567890.12;
                       task.tips = 9876543210.99;
                   })
                << QStringList {u"\\|Total +1234567890\\.12\\|"_s, u"\\|Tips +9876543210\\.99\\|"_s};
            // Both numbers are 12 characters wide, 24 together. With the 13 letters of "Bodega
            // entera" they cannot share the 32 columns of 58 mm paper but do fit 48. The optional
            // group in the pattern accepts the name beside the numbers or on a row of its own; the
            // numbers must share one row in either case.
            QTest::addRow("%s mm: price and amount of nine digits", mm)
                << size << Change([=](PrintContext &, PrintTask &task) {
                       oneLine(task, u"Bodega entera"_s, 987654321, 1);
                   })
                << QStringList {
                       u"\\|[ 1]+Bodega"_s, u"\\|1 +(Bodega entera +)?987654321\\.00 +987654321\\.00\\|"_s};
            // The last column is price times quantity: 100 at 1.50 gives 150.00. In the row after
            // this one, 9999 at 1234567.50 gives 12344440432.50; its three numbers already take 28
            // characters without the gaps between them.
            QTest::addRow("%s mm: quantity of three digits", mm)
                << size
                << Change([=](PrintContext &, PrintTask &task) { oneLine(task, u"Agua"_s, 1.5, 100); })
                << QStringList {u"\\|100 +Agua +1\\.50 +150\\.00\\|"_s};
            // On 58 mm the three numbers cannot share one row: a line each.
            QTest::addRow("%s mm: quantity of four digits, amount of ten", mm)
                << size
                << Change([=](PrintContext &, PrintTask &task) { oneLine(task, u"Vino"_s, 1234567.5, 9999); })
                << (size == PrinterPaperSize::mm58
                           ? QStringList {u"\\|   Vino +\\|"_s, u"\\|9999 +\\|"_s,
                               u"\\|\\s+1234567\\.50\\|"_s, u"\\|\\s+12344440432\\.50\\|"_s}
                           : QStringList {u"\\|9999 +Vino +1234567\\.50 +12344440432\\.50\\|"_s});
        }
    }
    void receiptPrintsEveryNameAndNumber()
    {
        QFETCH(PrinterPaperSize, size);
        QFETCH(std::function<void(PrintContext &, PrintTask &)>, change);
        QFETCH(QStringList, rows);
        PrintContext context = printContext();
        PrintTask task = receiptTask();
        change(context, task);
        QByteArray bytes;
        // An exception that left the slot would end the whole program. Caught here, it fails this
        // row with its message and the remaining rows still run.
        try {
            bytes = buildReceipt(context, networkPrinter(size), task);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        checkRowPatterns(paper(bytes, size), rows);
    }

    // No word of a name, an option, a comment or a label is lost to the
    // code table, whatever its script, on every document, paper and
    // language: a letter the table lacks prints as its Latin
    // transliteration, "?" where it has none; the table's own letters
    // ("è") print as themselves.
    void everyScriptPrintsItsWords_data()
    {
        QTest::addColumn<PrinterPaperSize>("size");
        QTest::addColumn<Build>("build");
        QTest::addColumn<QStringList>("words");
        // Two widths, three languages and eight documents make 48 rows. The language must make no
        // difference to how a name in another script is printed, so the expected words are the
        // same for all three.
        for (const PrinterPaperSize size : {PrinterPaperSize::mm58, PrinterPaperSize::mm80}) {
            const char *mm = size == PrinterPaperSize::mm58 ? "58" : "80";
            for (const char *language : {"en", "es", "it"}) {
                // The closures keep this pointer, not a copy of the catalogue, and use it after
                // this function has ended. It relies on lookup() returning a reference to
                // something that stays alive.
                const AppLocalizations *catalogue = &AppLocalizations::lookup(QString::fromLatin1(language));
                const PrinterSettings printer = networkPrinter(size);
                // Makes a receipt builder for the given items. The inner [=] copies the list
                // although it came in as a reference; the lists passed below are temporaries and
                // are gone by the time the builder runs.
                const auto receiptOf = [=](const QList<PosOrderItem> &items) {
                    return Build([=] {
                        PrintTask task = receiptTask();
                        task.items = items;
                        task.options.clear();
                        task.members.clear();
                        return buildReceipt(printContext(catalogue), printer, task);
                    });
                };
                QTest::addRow("%s mm, %s: receipt, Cyrillic dish", mm, language)
                    << size << receiptOf({orderLine(u"n1"_s, u"Борщ"_s, 4, 3)}) << QStringList {u"Bors"_s};
                QTest::addRow("%s mm, %s: receipt, long Cyrillic name wraps", mm, language)
                    << size << receiptOf({orderLine(u"n1"_s, u"Борщ украинский с пампушками"_s, 9, 1)})
                    << QStringList {u"Bors"_s, u"ukrainskij"_s, u"pampuskami"_s};
                QTest::addRow("%s mm, %s: receipt, Latin-1 beside Greek", mm, language)
                    << size << receiptOf({orderLine(u"n1"_s, u"Caffè Μουσακάς"_s, 9, 1)})
                    << QStringList {u"Caffè"_s, u"Mousakas"_s};
                // The option is filed under the id of the dish, "g1", after the old options are
                // cleared, since those belong to items that are no longer on the ticket. The
                // comment mixes Chinese and Latin words and is expected as one phrase, "bu yao la
                // no spicy", in its order.
                QTest::addRow("%s mm, %s: kitchen, Greek dish, its option, CJK comment", mm, language)
                    << size << Build([=] {
                           PrintTask task = kitchenTask();
                           PosOrderItem dish = orderLine(u"g1"_s, u"Μουσακάς"_s, 12, 1);
                           dish.comment = u"不要辣 no spicy"_s;
                           task.items = {dish};
                           task.options.clear();
                           task.options.insert(ItemId(u"g1"_s), {orderLine(u"g1o"_s, u"Extra feta"_s, 1, 1)});
                           task.others.clear();
                           return buildKitchenTicket(printContext(catalogue), printer, task);
                       })
                    << QStringList {u"Mousakas"_s, u"Extra feta"_s, u"bu yao la no spicy"_s};
                QTest::addRow("%s mm, %s: kitchen, long Cyrillic name wraps", mm, language)
                    << size << Build([=] {
                           PrintTask task = kitchenTask();
                           task.items
                               = {orderLine(u"c1"_s, u"Борщ украинский с пампушками и сметаной"_s, 5, 2)};
                           task.options.clear();
                           task.others.clear();
                           return buildKitchenTicket(printContext(catalogue), printer, task);
                       })
                    << QStringList {u"Bors"_s, u"ukrainskij"_s, u"pampuskami"_s, u"smetanoj"_s};
                // U+5159 stands for a character that has no transliteration, so it becomes "?",
                // while the two after it become "shou si". The whole name is looked for as one
                // phrase, which also checks the blanks between its parts.
                QTest::addRow("%s mm, %s: kitchen, CJK with and without Latin", mm, language)
                    << size << Build([=] {
                           PrintTask task = kitchenTask();
                           task.items = {orderLine(u"c1"_s, u"\u5159 寿司 Tofu"_s, 5, 2)};
                           task.options.clear();
                           task.others.clear();
                           return buildKitchenTicket(printContext(catalogue), printer, task);
                       })
                    << QStringList {u"? shou si Tofu"_s};
                // The comment is looked for in two pieces, "shou si" and "wasabi", so the check
                // holds even when the line breaks between them. The option is filed under the line
                // id 11.
                QTest::addRow("%s mm, %s: online ticket, Cyrillic dish and option, CJK comment", mm, language)
                    << size << Build([=] {
                           PrintTaskOnline task = onlineTask();
                           task.comment = u"寿司 sin wasabi"_s;
                           task.items = {onlineLine(11, u"Борщ"_s, 2, u"m-b"_s)};
                           task.options.clear();
                           task.options.insert(11, {onlineLine(111, u"Сметана"_s, 2, u"m-s"_s)});
                           task.others.clear();
                           return buildOnlineKitchenTicket(printContext(catalogue), printer, task, {});
                       })
                    << QStringList {u"Bors"_s, u"Smetana"_s, u"shou si"_s, u"wasabi"_s};
                QTest::addRow("%s mm, %s: report, Cyrillic group", mm, language) << size << Build([=] {
                    CashShiftReport report = cashShiftReport();
                    report.menuGroups = QList<CashShiftReportRow> {
                        CashShiftReportRow::value(u"Напитки"_s, u"310.20"_s, u"95"_s)};
                    return buildCashShiftReport(printContext(catalogue), printer, report);
                }) << QStringList {u"Napitki"_s};
            }
        }
    }
    void everyScriptPrintsItsWords()
    {
        QFETCH(PrinterPaperSize, size);
        QFETCH(Build, build);
        QFETCH(QStringList, words);
        QByteArray bytes;
        try {
            bytes = build();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        const QString text = paper(bytes, size);
        for (const QString &word : words) {
            // The paper is printed before the check fails, so the failure message itself can stay
            // short and name only the word.
            if (!showsWhole(text, word))
                qWarning().noquote() << text;
            QVERIFY2(showsWhole(text, word), qPrintable(word + u" missing"_s));
        }
    }

    // A name made only of symbols (no letter or digit in any script) never
    // leaves its quantity alone on the paper: it prints "?", on the receipt
    // and on both kitchen tickets, for a dish and for its option.
    void aNameOfSymbolsPrintsAQuestionMark_data()
    {
        QTest::addColumn<PrinterPaperSize>("size");
        QTest::addColumn<Build>("build");
        QTest::addColumn<QStringList>("rows");
        for (const PrinterPaperSize size : {PrinterPaperSize::mm58, PrinterPaperSize::mm80}) {
            const char *mm = size == PrinterPaperSize::mm58 ? "58" : "80";
            const PrinterSettings printer = networkPrinter(size);
            // The patterns start at the left frame and run along one row: quantity 3, "?", the
            // price 4.00 and the amount 12.00. The option has two symbols with a blank between
            // them and is expected as a single "?".
            QTest::addRow("%s mm: receipt", mm) << size << Build([=] {
                PrintTask task = receiptTask();
                task.items = {orderLine(u"n1"_s, u"🍺"_s, 4, 3)};
                task.options.clear();
                task.options.insert(ItemId(u"n1"_s), {orderLine(u"n1o"_s, u"🍋 ★"_s, 0.5, 3)});
                task.members.clear();
                return buildReceipt(printContext(), printer, task);
            }) << QStringList {u"^\\|\\s*3\\s+\\?\\s+4\\.00\\s+12\\.00"_s, u"^\\|\\s*> \\?\\s+0\\.50"_s};
            // On the kitchen tickets nothing may follow the "?" but blanks up to the frame, since
            // no prices are expected there. Quantity and "?" must share the row, so a quantity
            // left alone would fail.
            QTest::addRow("%s mm: kitchen ticket", mm) << size << Build([=] {
                PrintTask task = kitchenTask();
                task.items = {orderLine(u"g1"_s, u"🍺"_s, 4, 3)};
                task.options.clear();
                task.options.insert(ItemId(u"g1"_s), {orderLine(u"g1o"_s, u"🍋 ★"_s, 0.5, 3)});
                task.others.clear();
                return buildKitchenTicket(printContext(), printer, task);
            }) << QStringList {u"^\\|\\s*3\\s+\\?\\s*\\|"_s, u"^\\|\\s*>\\s+\\?\\s*\\|"_s};
            QTest::addRow("%s mm: online kitchen ticket", mm) << size << Build([=] {
                PrintTaskOnline task = onlineTask();
                task.items = {onlineLine(11, u"🍺"_s, 2, u"m-b"_s)};
                task.options.clear();
                task.options.insert(11, {onlineLine(111, u"🍋 ★"_s, 2, u"m-s"_s)});
                task.others.clear();
                return buildOnlineKitchenTicket(printContext(), printer, task, {});
            }) << QStringList {u"^\\|\\s*2\\s+\\?\\s*\\|"_s, u"^\\|\\s*>\\s+\\?\\s*\\|"_s};
        }
    }
    void aNameOfSymbolsPrintsAQuestionMark()
    {
        QFETCH(PrinterPaperSize, size);
        QFETCH(Build, build);
        QFETCH(QStringList, rows);
        checkRowPatterns(paper(build(), size), rows);
    }

    // Report figures print whole beside their label; the label wraps.
    void reportFiguresPrintWhole_data()
    {
        QTest::addColumn<PrinterPaperSize>("size");
        QTest::newRow("58 mm") << PrinterPaperSize::mm58;
        QTest::newRow("80 mm") << PrinterPaperSize::mm80;
    }
    void reportFiguresPrintWhole()
    {
        QFETCH(PrinterPaperSize, size);
        CashShiftReport report = cashShiftReport();
        // A total of ten digits, and a row that has both a quantity of five digits and an amount
        // of nine. The pattern for the second leaves its label open, because the label may wrap
        // and may end on another row than the figures.
        report.total = 1234567890.12;
        report.qtyRemoved = 12345;
        report.totalRemoved = 987654321.5;
        checkRowPatterns(paper(buildCashShiftReport(printContext(), networkPrinter(size), report), size),
            {u"\\|Total +1234567890\\.12\\|"_s, u" 12345 +987654321\\.50\\|"_s});
    }

    void documentsPrintInTheCatalogueLanguage()
    {
        // The labels follow the catalogue, but the payment method keeps the name it has in the
        // data. "Ricevuto Efectivo" is therefore the expected mix of an Italian label and a
        // Spanish name.
        const QString text = paper(
            buildReceipt(printContext(&AppLocalizations::lookup(u"it"_s)), networkPrinter(), receiptTask()));
        QVERIFY(text.contains(u"Grazie!"_s));
        QVERIFY(text.contains(u"Cameriere: Wendy Waiter"_s));
        QVERIFY(text.contains(u"Ricevuto Efectivo"_s));
    }
};

// Runs the slots under a QCoreApplication, so the tests need no display. The .moc file has to be
// included below the class, because the class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestPrintLayouts)
#include "tst_print_layouts.moc"
