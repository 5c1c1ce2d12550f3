// Order summaries of the online lists and the merging of equal print lines.
#include "models/api/order.h"
#include "models/api/order_print.h"

#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

using Lines = QList<OrderItem>;
using LineOptionMap = QMap<qint64, QList<OrderItem>>;
// QFETCH and addColumn look the column type up by its metatype. The map goes in through its alias
// because the comma in its template arguments would split the macro argument in two.
Q_DECLARE_METATYPE(Lines)
Q_DECLARE_METATYPE(LineOptionMap)

namespace {

// Two calls that differ only in id and count give lines that may merge, so a row spells out a
// guest, title or price only where that difference is the point.
OrderItem dish(qint64 id, const QString &menuId, qint64 count, qint64 split = 1,
    const QString &title = u"Soup"_s, double price = 4.5)
{
    OrderItem line;
    line.id = id;
    line.orderId = u"o1"_s;
    line.title = title;
    line.price = price;
    line.count = count;
    line.countStore = count * 10; // tells the two sums apart
    line.split = split;
    line.menuId = menuId;
    return line;
}

// The id, count and countStore keep their defaults, which is why a header reads "0x0/0" in the
// expected texts.
OrderItem header(const QString &orderId)
{
    OrderItem line;
    line.orderId = orderId;
    line.title = u"Order #"_s + orderId;
    line.isOrder = true;
    return line;
}

// The parent id is stored in the line, but modifyItems gets the options through the map, so a row
// has to use the same id as the map key.
OrderItem option(qint64 id, qint64 parentId, const QString &menuId, qint64 count)
{
    OrderItem line = dish(id, menuId, count, 1, u"Extra "_s + menuId, 1.0);
    line.itemParentId = parentId;
    return line;
}

// "id x count / store" per kept line, with its option lines in brackets.
QString summary(const OrderPrint &job)
{
    QStringList out;
    for (const OrderItem &line : job.items) {
        QString text = u"%1x%2/%3"_s.arg(line.id).arg(line.count).arg(line.countStore);
        // Asking contains first keeps two cases apart: a key with an empty list prints "[]", while
        // a missing key prints nothing.
        if (job.options.contains(line.id)) {
            QStringList options;
            for (const OrderItem &o : job.options.value(line.id))
                options.append(u"%1x%2/%3"_s.arg(o.id).arg(o.count).arg(o.countStore));
            text += u'[' + options.join(u',') + u']';
        }
        out.append(text);
    }
    return out.join(u' ');
}

} // namespace

// Qt Test pairs a slot with the slot of the same name plus "_data" and runs it once for each row
// added there. The other slots run once.
class TestOrderRecords : public QObject
{
    Q_OBJECT
private slots:
    void formatOrderNumber_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("four digits") << qint64(1234) << u"34"_s;
        QTest::newRow("one digit") << qint64(7) << u"7"_s;
        QTest::newRow("zero") << qint64(0) << u"0"_s;
        // The last two digits are expected as text: 305 gives "05", where a remainder by 100
        // printed as a number would give "5".
        QTest::newRow("leading zero kept") << qint64(305) << u"05"_s;
    }
    void formatOrderNumber()
    {
        QFETCH(qint64, number);
        QFETCH(QString, text);
        Order order;
        order.orderNumber = number;
        QCOMPARE(order.formatOrderNumber(), text);
    }

    void newSummaryCountsOneOrder()
    {
        const Order order;
        QCOMPARE(order.ordersCount, 1);
        QCOMPARE(order.status, OrderStatus::isNew);
    }

    // The merged column is written in the format of summary(), so a row checks ids, order, both
    // sums and the options, but not title or price.
    void modifyItems_data()
    {
        QTest::addColumn<Lines>("items");
        QTest::addColumn<LineOptionMap>("options");
        QTest::addColumn<QString>("merged");

        const QString A = u"menu-a"_s;
        const QString B = u"menu-b"_s;
        const QString C = u"menu-c"_s;

        QTest::newRow("no lines") << Lines {} << LineOptionMap {} << QString();
        // The first line keeps its id and takes both sums: 1 + 2 = 3 and 10 + 20 = 30. If only
        // count were added, the text would read 1x3/10.
        QTest::newRow("same dish and guest merge")
            << Lines {dish(1, A, 1), dish(2, A, 2)} << LineOptionMap {} << u"1x3/30"_s;
        QTest::newRow("other guest stays apart")
            << Lines {dish(1, A, 1, 1), dish(2, A, 2, 2)} << LineOptionMap {} << u"1x1/10 2x2/20"_s;
        QTest::newRow("merges into the first line of the same guest") << Lines {dish(1, A, 1, 1),
            dish(2, A, 1, 2), dish(3, A, 5, 2)} << LineOptionMap {} << u"1x1/10 2x6/60"_s;
        QTest::newRow("other dish stays apart")
            << Lines {dish(1, A, 1), dish(2, B, 1)} << LineOptionMap {} << u"1x1/10 2x1/10"_s;
        QTest::newRow("title differs in letter case")
            << Lines {dish(1, A, 1, 1, u"Soup"_s), dish(2, A, 1, 1, u"soup"_s)} << LineOptionMap {}
            << u"1x1/10 2x1/10"_s;
        QTest::newRow("price differs by a cent")
            << Lines {dish(1, A, 1, 1, u"Soup"_s, 4.5), dish(2, A, 1, 1, u"Soup"_s, 4.51)} << LineOptionMap {}
            << u"1x1/10 2x1/10"_s;
        // Both dishes carry order id "o1", so only the header standing between them can keep them
        // apart.
        QTest::newRow("a header closes the block") << Lines {dish(1, A, 1), header(u"o2"_s), dish(2, A, 1)}
                                                   << LineOptionMap {} << u"1x1/10 0x0/0 2x1/10"_s;
        QTest::newRow("two orders in one job, each merged within itself") << Lines {header(u"o1"_s),
            dish(1, A, 1), dish(2, A, 1), header(u"o2"_s), dish(3, A, 1),
            dish(4, A, 2)} << LineOptionMap {} << u"0x0/0 1x2/20 0x0/0 3x3/30"_s;

        QTest::newRow("options in another order merge, guests aside")
            << Lines {dish(1, A, 1, 1), dish(2, A, 2, 2)}
            << LineOptionMap {{1, {option(10, 1, B, 1), option(11, 1, A, 1)}},
                   {2, {option(20, 2, A, 2), option(21, 2, B, 2)}}}
            << u"1x3/30[10x3/30,11x3/30]"_s;
        QTest::newRow("options and no options stay apart")
            << Lines {dish(1, A, 1), dish(2, A, 1)} << LineOptionMap {{1, {option(10, 1, B, 1)}}}
            << u"1x1/10[10x1/10] 2x1/10"_s;
        QTest::newRow("no options and options stay apart")
            << Lines {dish(1, A, 1), dish(2, A, 1)} << LineOptionMap {{2, {option(20, 2, B, 1)}}}
            << u"1x1/10 2x1/10[20x1/10]"_s;
        QTest::newRow("other option dishes stay apart")
            << Lines {dish(1, A, 1), dish(2, A, 1)}
            << LineOptionMap {{1, {option(10, 1, B, 1)}}, {2, {option(20, 2, C, 1)}}}
            << u"1x1/10[10x1/10] 2x1/10[20x1/10]"_s;
        // Both lists name only dish B, so comparing the distinct dishes is not enough; the number
        // of options has to agree as well.
        QTest::newRow("another number of options stays apart")
            << Lines {dish(1, A, 1), dish(2, A, 1)}
            << LineOptionMap {{1, {option(10, 1, B, 1)}}, {2, {option(20, 2, B, 1), option(21, 2, B, 1)}}}
            << u"1x1/10[10x1/10] 2x1/10[20x1/10,21x1/10]"_s;
        // This line has no menu id and sets its store count by hand, hence 0x1/1 and not ten times
        // the count.
        QTest::newRow("a line without a dish is kept as it is") << Lines {dish(1, A, 1),
            OrderItem {0, u"o1"_s, u"Discount"_s, -2.0, 1, 1, 1, false, 0, QString(), 0, 0, true, QString(),
                false}} << LineOptionMap {} << u"1x1/10 0x1/1"_s;
    }
    void modifyItems()
    {
        QFETCH(Lines, items);
        QFETCH(LineOptionMap, options);
        QFETCH(QString, merged);
        const OrderPrint job {items, options};
        const OrderPrint result = job.modifyItems();
        QCOMPARE(summary(result), merged);
        // Every option list of the result belongs to a kept line.
        for (auto it = result.options.constBegin(); it != result.options.constEnd(); ++it)
            QVERIFY(std::any_of(result.items.cbegin(), result.items.cend(),
                [&](const OrderItem &l) { return l.id == it.key(); }));
        // The job itself is left as it was.
        QCOMPARE(job.items, items);
        // Merging sums option counts too, so the map needs its own check: a sum written into the
        // job would show 3 where the row gave 1.
        QCOMPARE(job.options, options);
    }

    // summary() shows only ids and sums, so this test compares the whole record: apart from the
    // two sums, the merged line must equal the first one.
    void mergedLineIsACopyOfTheFirst()
    {
        const OrderItem first = dish(1, u"a"_s, 1);
        const OrderPrint job {{first, dish(2, u"a"_s, 2)}, {}};
        const OrderPrint result = job.modifyItems();
        QCOMPARE(result.items.size(), 1);
        OrderItem expected = first;
        expected.count = 3;
        expected.countStore = 30;
        QCOMPARE(result.items.first(), expected);
        QCOMPARE(job.items.first().count, 1);
    }

    void copyHasEveryMember()
    {
        // The values are given by position, so a member inserted into the middle of OrderItem
        // shifts those after it, here and in the discount row above.
        OrderItem line {7, u"o"_s, u"t"_s, 1.5, 2, 3, 4, true, 5, u"m"_s, 0.5, 0.25, true, u"c"_s, true};
        QCOMPARE(line.copy(), line);
        QVERIFY(line.toString().contains(u"isFragment: true"_s));
        // The integers 2, 3, 4 and 5 all differ, so a neighbour's value printed under this label
        // would fail.
        QVERIFY(line.toString().contains(u"countStore: 3"_s));
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestOrderRecords)
#include "tst_order_records.moc"
