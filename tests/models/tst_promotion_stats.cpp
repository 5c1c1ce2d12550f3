// The promotion statistics: running unit counts per key, and the collection
// of lines that decides whether a condition with its reward units is full.
#include "models/promotion_cat_stat.h"
#include "models/promotion_qty.h"

#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// Three units at 2.5: points (1, 2.5), (2, 5.0), (3, 7.5).
PromotionCatStat threeUnits()
{
    // The statistic takes its parent key at construction. Called without a unit count, add() books
    // one unit, so each pass raises qty by one and appends one running point.
    PromotionCatStat stat(u"cat"_s);
    for (int i = 0; i < 3; ++i)
        stat.add(2.5);
    return stat;
}

// The local id is built from the numeric one, so item(7, ...) gets "l7", and the component id
// stays null. qty defaults to a single unit, which lets most cases leave it out.
PromotionQtyItem item(qint64 id, double price, bool canApply, qint64 qty = 1)
{
    return PromotionQtyItem {id, u"l%1"_s.arg(id), QString(), price, qty, canApply};
}

// Reward-capable 5, then 3 that may not be rewarded, then reward-capable 4.
PromotionQty threeItems()
{
    // The order of insertion is mixed on purpose for the sorting test: addItem() has to move the
    // item at 3 behind both reward-capable ones.
    PromotionQty q;
    q.addItem(item(1, 5, true));
    q.addItem(item(2, 3, false));
    q.addItem(item(3, 4, true));
    // addItem() leaves the deal's own totals alone, so they are set by hand and must agree with
    // the items: three units, and 5 + 3 + 4 = 12.00, which is 1200 cents. A change to the items
    // needs the same change here.
    q.qty = 3;
    q.cents = 1200;
    return q;
}

// Gives the prices in stored order, which is what the ordering test compares. It dereferences
// items without a check, so the deal must have received at least one item.
QList<double> prices(const PromotionQty &q)
{
    QList<double> out;
    for (const PromotionQtyItem &i : *q.items)
        out.append(i.price);
    return out;
}

} // namespace

class TestPromotionStats : public QObject
{
    Q_OBJECT
private slots:
    // Pins down the running form of the points: each holds the quantity and the sum in cents
    // reached so far, not the price of its own unit. The third point is therefore {3, 750} and not
    // {1, 250}.
    void addKeepsRunningPoints()
    {
        const PromotionCatStat stat = threeUnits();
        QCOMPARE(stat.parentID, u"cat"_s);
        QCOMPARE(stat.qty, 3);
        QCOMPARE(stat.amount(), 7.5);
        QVERIFY(stat.items.has_value());
        QCOMPARE(*stat.items, (QList<PromotionCatItemStat> {{1, 250}, {2, 500}, {3, 750}}));
        // The text form prints amounts in whole currency, not in cents, and adds a units part just
        // for a point that covers several units; these points cover one each, so none appears.
        QCOMPARE(stat.toString(),
            u"parentID: cat, qty: 3, amount: 7.5, items: [qty: 1, amount: 2.5, qty: 2, amount: 5, qty: 3, amount: 7.5]"_s);
        // A statistic that was never added to has no list at all, which prints as null rather than
        // as an empty pair of brackets.
        QCOMPARE(PromotionCatStat().toString(), u"parentID: , qty: 0, amount: 0, items: null"_s);
    }

    // checkAmount(threshold, count) holds when the threshold is reached and at least count units
    // come after the unit that reaches it. With the running sums 2.5, 5.0 and 7.5, a threshold of
    // 5.0 is reached by the second unit and leaves one.
    void checkAmount_data()
    {
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("expected");
        QTest::newRow("reached, no count") << false << 5.0 << qint64(0) << true;
        QTest::newRow("one unit beyond") << false << 5.0 << qint64(1) << true;
        QTest::newRow("two units beyond") << false << 5.0 << qint64(2) << false;
        QTest::newRow("not reached") << false << 8.0 << qint64(0) << false;
        QTest::newRow("not reached with count") << false << 8.0 << qint64(1) << false;
        // A threshold below the first price is reached by the first unit, so the two others remain
        // and a count of 2 still holds.
        QTest::newRow("first unit reaches") << false << 2.0 << qint64(2) << true;
        // Without units a threshold of 0 counts as reached, yet no unit follows it; a count of 1
        // therefore fails in the next row.
        QTest::newRow("fresh, threshold 0") << true << 0.0 << qint64(0) << true;
        QTest::newRow("fresh, with count") << true << 0.0 << qint64(1) << false;
    }
    void checkAmount()
    {
        QFETCH(bool, fresh);
        QFETCH(double, threshold);
        QFETCH(qint64, count);
        QFETCH(bool, expected);
        const PromotionCatStat stat = fresh ? PromotionCatStat() : threeUnits();
        QCOMPARE(stat.checkAmount(threshold, count), expected);
    }

    // getFit() answers with the number of units that can be rewarded. For an amount it is the
    // units after the one that reaches the threshold; for a quantity it is qty - count + 1, so
    // three units with a count of 2 give 2.
    void getFit_data()
    {
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("amount condition") << false << qint64(0) << 5.0 << qint64(1);
        QTest::newRow("quantity condition") << false << qint64(2) << 0.0 << qint64(2);
        // With both conditions at 0 there is nothing to fit, and the answer is 0 rather than all
        // three units.
        QTest::newRow("neither") << false << qint64(0) << 0.0 << qint64(0);
        QTest::newRow("amount never reached") << false << qint64(0) << 8.0 << qint64(0);
        // Both conditions are set here, but without units neither can be met, so the result must
        // be 0 and not a negative difference.
        QTest::newRow("fresh") << true << qint64(2) << 5.0 << qint64(0);
    }
    void getFit()
    {
        QFETCH(bool, fresh);
        QFETCH(qint64, count);
        QFETCH(double, threshold);
        QFETCH(qint64, expected);
        const PromotionCatStat stat = fresh ? PromotionCatStat() : threeUnits();
        QCOMPARE(stat.getFit(count, threshold), expected);
    }

    // Units of one price added at once answer as the same units added one by
    // one would: the same unit reaches a threshold, the same units follow it.
    void unitsAddedAtOnce_data()
    {
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QList<qint64>>("units");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<qint64>("count");
        // The running sums are 2.5, 5.0 and 7.5, so 6.0 falls inside the line and is reached by
        // its third unit, leaving four. A point that covers seven units has to find that unit by
        // calculation.
        QTest::newRow("one line, reached inside")
            << QList<double> {2.5} << QList<qint64> {7} << 6.0 << qint64(2);
        // 5.0 is met exactly by the second unit and leaves five, so the count of 5 is the last
        // that holds and count + 1 is the first that fails.
        QTest::newRow("one line, reached on a unit")
            << QList<double> {2.5} << QList<qint64> {7} << 5.0 << qint64(5);
        // The first line ends at 3.0, and the second goes on to 7.0 and 11.0. Its second unit, the
        // fifth overall, reaches 9.0 and leaves three.
        QTest::newRow("second line reaches")
            << QList<double> {1.0, 4.0} << QList<qint64> {3, 5} << 9.0 << qint64(3);
        QTest::newRow("never reached")
            << QList<double> {1.0, 4.0} << QList<qint64> {3, 5} << 40.0 << qint64(1);
        // Nine units at 0.10 make 0.90, then 1.60 and 2.30 follow, so the eleventh of fifteen
        // units reaches 2.20. Neither price has an exact binary form.
        QTest::newRow("cents") << QList<double> {0.1, 0.7} << QList<qint64> {9, 6} << 2.2 << qint64(1);
        // Four units at price 0 move the quantity but not the sum. Finding the unit inside such a
        // line must not divide by its price; the fifth unit reaches 3.0 and leaves three.
        QTest::newRow("free units first")
            << QList<double> {0.0, 3.0} << QList<qint64> {4, 4} << 3.0 << qint64(3);
        // The sum passes 9 at the second unit (10), drops to 7 after the three refunds and climbs
        // past 9 again. Both ways of adding have to settle on the same unit although the running
        // sum is not monotonic.
        QTest::newRow("a refund line")
            << QList<double> {5.0, -1.0, 2.0} << QList<qint64> {2, 3, 4} << 9.0 << qint64(1);
        QTest::newRow("threshold 0") << QList<double> {2.0} << QList<qint64> {3} << 0.0 << qint64(2);
    }
    void unitsAddedAtOnce()
    {
        QFETCH(QList<double>, prices);
        QFETCH(QList<qint64>, units);
        QFETCH(double, threshold);
        QFETCH(qint64, count);
        PromotionCatStat atOnce;
        PromotionCatStat oneByOne;
        // prices and units are parallel lists: entry i of both describes one line. It goes into
        // one statistic as a whole and into the other unit by unit.
        for (qsizetype i = 0; i < prices.size(); ++i) {
            atOnce.add(prices.at(i), units.at(i));
            for (qint64 u = 0; u < units.at(i); ++u)
                oneByOne.add(prices.at(i));
        }
        // A call to add() makes one point however many units it brings, so the number of points
        // follows the lines and not the units.
        QCOMPARE(atOnce.items->size(), prices.size());
        QCOMPARE(atOnce.qty, oneByOne.qty);
        QCOMPARE(atOnce.cents, oneByOne.cents);
        QCOMPARE(atOnce.qtyReaching(threshold), oneByOne.qtyReaching(threshold));
        // Trying count + 1 as well tests both sides of the limit in the rows whose count equals
        // the units left over, such as 5 for the line of seven.
        for (qint64 n : {qint64(0), count, count + 1}) {
            QCOMPARE(atOnce.checkAmount(threshold, n), oneByOne.checkAmount(threshold, n));
            QCOMPARE(atOnce.getFit(n, threshold), oneByOne.getFit(n, threshold));
        }
    }

    // A threshold met exactly is met, whether the units come one by one or
    // a line at once: amounts are summed in whole cents, where doubles
    // fall short (0.70 + 0.10 is below 0.80) or recover a unit price a bit
    // off by division.
    void exactThresholds_data()
    {
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QList<qint64>>("units");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<qint64>("reaching");
        // 0.50 and five units at 1.90 make exactly 10.00, so the sixth of seven units reaches it
        // and one is left.
        QTest::newRow("0.50 then six at 1.90 for 10")
            << QList<double> {0.5, 1.9} << QList<qint64> {1, 6} << 10.0 << qint64(6);
        QTest::newRow("0.70 then 0.10 for 0.80")
            << QList<double> {0.7, 0.1} << QList<qint64> {1, 3} << 0.8 << qint64(2);
        QTest::newRow("three at 0.10 for 0.30")
            << QList<double> {0.1} << QList<qint64> {5} << 0.3 << qint64(3);
        // All four units make 1.00, one cent below 1.01. The 0 in this column means that no unit
        // reaches the threshold.
        QTest::newRow("a cent short")
            << QList<double> {0.7, 0.1} << QList<qint64> {1, 3} << 1.01 << qint64(0);
    }
    void exactThresholds()
    {
        QFETCH(QList<double>, prices);
        QFETCH(QList<qint64>, units);
        QFETCH(double, threshold);
        QFETCH(qint64, reaching);
        PromotionCatStat atOnce;
        PromotionCatStat oneByOne;
        PromotionQty deal;
        for (qsizetype i = 0; i < prices.size(); ++i) {
            atOnce.add(prices.at(i), units.at(i));
            for (qint64 u = 0; u < units.at(i); ++u)
                oneByOne.add(prices.at(i));
            deal.addItem(item(i + 1, prices.at(i), true, units.at(i)));
        }
        // The deal's total is not kept by addItem(), and checkFull() refuses an amount threshold
        // above that total. Without this line the reachable rows would fail.
        deal.cents = atOnce.cents;
        // If the threshold is never reached, reaching is 0 and this difference is the whole
        // quantity. The checks below therefore test reaching > 0 before they use it.
        const qint64 beyond = atOnce.qty - reaching;
        for (const PromotionCatStat *stat : {&atOnce, &oneByOne}) {
            QCOMPARE(stat->qtyReaching(threshold), reaching);
            QCOMPARE(stat->checkAmount(threshold, 1), reaching > 0 && beyond >= 1);
            QCOMPARE(stat->getFit(0, threshold), reaching > 0 ? beyond : 0);
        }
        // The units that reach it, dearest first, leave the cheapest as reward.
        QCOMPARE(deal.checkFull(1, 0, threshold, 1), reaching > 0);
    }

    // A million units are one point, and every answer about them is exact.
    void aMillionUnitsAreOnePoint()
    {
        // The count is large enough that storing or walking single units would show; the expected
        // answers all come from one point.
        PromotionCatStat stat;
        stat.add(2.5, 1'000'000);
        QCOMPARE(stat.items->size(), 1);
        QCOMPARE(stat.qty, 1'000'000);
        QCOMPARE(stat.amount(), 2'500'000.0);
        // Four units at 2.50 make exactly 10.00, while 10.10 needs a fifth. The division by the
        // unit price has to round up, but not when it comes out even.
        QCOMPARE(stat.qtyReaching(10.0), 4);
        QCOMPARE(stat.qtyReaching(10.1), 5);
        QCOMPARE(stat.getFit(0, 10.0), 999'996);
        // By quantity the answer is qty - count + 1, here 1'000'000 - 2 + 1.
        QCOMPARE(stat.getFit(2, 0.0), 999'999);
        // 2'499'997.50 is the price of 999'999 units, so precisely one unit is left: a count of 1
        // holds and a count of 2 does not.
        QVERIFY(stat.checkAmount(2'499'997.5, 1));
        QVERIFY(!stat.checkAmount(2'499'997.5, 2));
        // Large amounts take the short number format, hence 2.5e+06, and the point names its units
        // because it covers more than one.
        QCOMPARE(stat.toString(),
            u"parentID: , qty: 1000000, amount: 2.5e+06, items: [qty: 1000000, amount: 2.5e+06, units: 1000000]"_s);
    }

    // Summing a deal's items counts their units: a million units at 4 reach 8
    // with two, and the rest are reward.
    void checkFullCountsTheUnitsOfAnItem()
    {
        PromotionQty q;
        q.addItem(item(1, 4, true, 1'000'000));
        // The total is a million units at 400 cents. Two of them reach 8.00, so 999'998 is the
        // highest number of reward units that still fits.
        q.cents = 400'000'000;
        QVERIFY(q.checkFull(1, 0, 8, 999'998));
        QVERIFY(!q.checkFull(1, 0, 8, 999'999));
        // Units that may not be rewarded are summed whole, first when dearest.
        PromotionQty mixed;
        // The two units at 3 give 6 and two units at 1 bring the sum to 8, which leaves eight of
        // the ten cheap units. The total of 1600 cents is 10 × 1 + 2 × 3.
        mixed.addItem(item(1, 1, true, 10));
        mixed.addItem(item(2, 3, false, 2));
        mixed.cents = 1600;
        QVERIFY(mixed.checkFull(1, 0, 8, 8));
        QVERIFY(!mixed.checkFull(1, 0, 8, 9));
    }

    void addItemOrdersRewardCapableItemsByPrice()
    {
        const PromotionQty q = threeItems();
        // Reward-capable items come first, by rising price, and the others follow behind them. The
        // 3 is the lowest price but stands last, as it may not be rewarded.
        QCOMPARE(prices(q), (QList<double> {4, 5, 3}));
        QCOMPARE(q.qtyCanApply, 2);
        // The minimum price covers items that may not be rewarded too, so it is 3 here and not the
        // 4 at the head of the list.
        QCOMPARE(q.minPrice, 3.0);

        // At equal price the newer item goes first; the others keep their order.
        PromotionQty ties;
        ties.addItem(item(1, 4, true));
        ties.addItem(item(2, 9, false));
        ties.addItem(item(3, 4, true, 2));
        ties.addItem(item(4, 1, false));
        ties.addItem(item(5, 6, true));
        QList<qint64> ids;
        for (const PromotionQtyItem &i : *ties.items)
            ids.append(i.id);
        // Items 3 and 1 share the price 4 and the newer leads; 5 follows at 6. Items 2 and 4 keep
        // their order of insertion although 9 comes before 1.
        QCOMPARE(ids, (QList<qint64> {3, 1, 5, 2, 4}));
        // Units are counted, not items: 1 + 2 + 1, because item 3 brings two.
        QCOMPARE(ties.qtyCanApply, 4);
        QCOMPARE(ties.minPrice, 1.0);
    }

    // The arguments are the kind of condition, a quantity threshold, an amount threshold and the
    // reward units that must be left once the condition is met.
    void checkFull_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<qint64>("qtyThreshold");
        QTest::addColumn<double>("amountThreshold");
        QTest::addColumn<qint64>("rewardUnits");
        QTest::addColumn<bool>("expected");
        // On the three items: amount 12, qty 3, qtyCanApply 2.
        QTest::newRow("amount, one reward") << qint64(1) << qint64(0) << 8.0 << qint64(1) << true;
        // No single unit reaches 8, so at least two go into the condition and at most one of the
        // three is left for a reward.
        QTest::newRow("amount, two rewards") << qint64(1) << qint64(0) << 8.0 << qint64(2) << false;
        QTest::newRow("amount above the total") << qint64(1) << qint64(0) << 13.0 << qint64(0) << false;
        QTest::newRow("amount, cheap threshold") << qint64(1) << qint64(0) << 3.0 << qint64(2) << true;
        // The condition takes two units and the reward one, which fits the quantity of 3. In the
        // next row 3 + 1 is one too many.
        QTest::newRow("quantity") << qint64(0) << qint64(2) << 0.0 << qint64(1) << true;
        QTest::newRow("quantity short") << qint64(0) << qint64(3) << 0.0 << qint64(1) << false;
        // A quantity threshold above 0 decides even for kind 1: the amount of 50 is out of reach,
        // but 1 + 2 units fit the three present and two of them may be rewarded.
        QTest::newRow("kind 1 with a quantity threshold")
            << qint64(1) << qint64(1) << 50.0 << qint64(2) << true;
    }
    void checkFull()
    {
        QFETCH(qint64, kind);
        QFETCH(qint64, qtyThreshold);
        QFETCH(double, amountThreshold);
        QFETCH(qint64, rewardUnits);
        QFETCH(bool, expected);
        PromotionQty q = threeItems();
        QCOMPARE(q.checkFull(kind, qtyThreshold, amountThreshold, rewardUnits), expected);
        // The answer is also stored in the deal, so later readers of isFull see the same result as
        // the caller.
        QCOMPARE(q.isFull, expected);
    }

    void checkFullQuantityNeedsRewardCapableUnits()
    {
        PromotionQty q;
        q.addItem(item(1, 5, false, 3));
        q.qty = 3;
        // The quantity of 3 covers 2 + 1, but none of the units may be rewarded. Raising
        // qtyCanApply alone turns the answer, which shows that it is a separate requirement.
        QVERIFY(!q.checkFull(0, 2, 0, 1));
        q.qtyCanApply = 1;
        QVERIFY(q.checkFull(0, 2, 0, 1));
    }

    void checkFullWalksUnitsOfEachItem()
    {
        // One line of three units at 4: two reach 8, the third is the reward.
        PromotionQty q;
        q.addItem(item(1, 4, true, 3));
        q.cents = 1200;
        QVERIFY(q.checkFull(1, 0, 8, 1));
        QVERIFY(!q.checkFull(1, 0, 8, 2));
    }

    void checkFullWithoutAmountThresholdKeepsTheFlag()
    {
        // With both thresholds at 0, checkFull() has no condition to judge and returns the flag as
        // it was. The reward units do not matter: five out of three keep true, and zero keep
        // false.
        PromotionQty q = threeItems();
        q.isFull = true;
        QVERIFY(q.checkFull(1, 0, 0, 5));
        q.isFull = false;
        QVERIFY(!q.checkFull(1, 0, 0, 0));
    }

    void checkFullWithoutItems()
    {
        PromotionQty q;
        // The total of 20.00 covers the threshold and the flag is already set, yet without items
        // there are no units to walk, so the answer has to be false.
        q.cents = 2000;
        q.isFull = true;
        QVERIFY(!q.checkFull(1, 0, 8, 0));
    }

    void textForms()
    {
        QCOMPARE(item(7, 2.5, true).toString(),
            u"id=7, localId=l7, componentId=, price=2.5, qty=1, canApply=true"_s);
        PromotionQty q;
        QCOMPARE(q.toString(), u"qty=0, amount=0, isFull=false, minPrice=0, qtyCanApply=0, items=()"_s);
        // Adding an item updates minPrice, while qty and amount stay 0 in the text because the
        // caller keeps those totals.
        q.addItem(item(1, 3, false));
        QCOMPARE(q.toString(),
            u"qty=0, amount=0, isFull=false, minPrice=3, qtyCanApply=0, items=(id=1, localId=l1, "
            u"componentId=, price=3, qty=1, canApply=false)"_s);
    }
};

// The class is declared with Q_OBJECT in a source file, so the moc output has to be included at
// the end, after the class.
QTEST_GUILESS_MAIN(TestPromotionStats)
#include "tst_promotion_stats.moc"
