// The promotions of the open order: when they apply, binding them to lines,
// keeping them valid after a change and taking them off, each step read back
// from the database equal to the engine's memory.
#include "db/db.h"
#include "helpers/async.h"
#include "models/pos_delivery_config.h"
#include "models/pos_menu.h"
#include "models/pos_promotion.h"
#include "order_fixture.h"
#include "order_provider_test.h"
#include "order_terminal.h"
#include "orders/line_limits.h"
#include "promotions/promo_stat_memo.h"
#include "promotions/promo_stats.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

using Kind = PromotionCustomerReceive;
using Lines = QList<PosOrderItem>;

PosPromotionCondition condition(const QString &menuId, qint64 howMuch, qint64 type = 0, double byHowMuch = 0)
{
    PosPromotionCondition c;
    c.menuId = menuId;
    c.type = type;
    c.howMuch = howMuch;
    c.byHowMuch = byHowMuch;
    return c;
}

// A promotion open every day at every hour for every visitor.
PosPromotion promotion(qint64 id, Kind kind, QList<PosPromotionCondition> conditions,
    PromotionConditionType type = PromotionConditionType::and_)
{
    PosPromotion p;
    p.id = id;
    p.restaurantId = OrderTerminal::kRestaurant;
    p.name = u"Promotion %1"_s.arg(id);
    p.customerReceive = kind;
    p.conditions = std::move(conditions);
    p.conditionType = type;
    p.participants = PromotionParticipants::allVisitors;
    p.dayMon = p.dayTue = p.dayWed = p.dayThu = p.dayFri = p.daySat = p.daySun = true;
    p.promotionTimes = {PosPromotionTime {}};
    p.numberOfProducts = kind == Kind::buyXGetYFree ? 1 : 0;
    p.discountPercentage = 10;
    return p;
}

PosOrderItem line(const QString &product, double price, qint64 quantity)
{
    PosOrderItem l(product, product, price, quantity, 1);
    l.menuParentId = u"cat"_s;
    l.prepareQtyParts();
    return l;
}

QString flags(const PosPromotion &p)
{
    return u"unavailable=%1 outside=%2 notApplicable=%3 fit=%4 reward=%5"_s.arg(p.unavailable)
        .arg(p.outsideHours)
        .arg(p.notApplicable)
        .arg(p.fitCount)
        .arg(p.rewardQty);
}

// Each line's units and whether it carries the promotion (+), is linked to
// it (~) or neither, in list order.
QString shape(const OrderProvider &engine)
{
    QStringList parts;
    for (const PosOrderItem &l : engine.items())
        parts.append(QString::number(l.quantity)
            + (l.promoId > 0                   ? u"+"_s
                    : l.promoRelated.isEmpty() ? u""_s
                                               : u"~"_s));
    return parts.join(u' ');
}

// What takes a free delivery off an order.
enum DeliveryChange { toTable, toPickUp, thirdUnit, byHand };

// A change made to an order's lines.
using LinesChange = std::function<void(Lines &)>;

} // namespace

Q_DECLARE_METATYPE(PosPromotion)
Q_DECLARE_METATYPE(Lines)
Q_DECLARE_METATYPE(LinesChange)

class TestPromotions : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;
    QString _orderId;

    OrderProvider &engine() { return *_t->engine; }

    // The menu entries of the products (their prices and their category).
    void menu(const Lines &lines)
    {
        for (const PosOrderItem &l : lines) {
            PosMenu m;
            m.id = l.menuId;
            m.restaurantId = OrderTerminal::kRestaurant;
            m.parentId = l.menuParentId;
            m.name = l.name;
            m.price = l.price;
            runTask(DB::insert(u"pos_menu"_s, m.toJsonDB()));
        }
    }

    void open(const QList<PosPromotion> &promotions, const Lines &lines, qint64 orderType = 0,
        const QString &orderSql = {})
    {
        for (const PosPromotion &p : promotions)
            runTask(DB::insert(u"pos_promotion"_s, p.toJsonDB()));
        menu(lines);
        _orderId = _t->addOrder(orderType, lines);
        if (!orderSql.isEmpty())
            runTask(DB::rawUpdate(orderSql, {_orderId}));
        runTask(engine().getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        QVERIFY(engine().order());
    }

    const PosPromotion &loaded(qint64 id)
    {
        for (const PosPromotion &p : engine().promo()) {
            if (p.id == id)
                return p;
        }
        qFatal("promotion not loaded");
    }

    void settleEngine()
    {
        drainLoads(8);
        QCoreApplication::processEvents();
        drainLoads(8);
    }

    // The engine's memory (the test's own, or another till's) equals what
    // the database holds.
    void verifyStored(const OrderProvider *till = nullptr)
    {
        settleEngine();
        // The reading engine must only read: without promotions of its own
        // it re-checks nothing.
        runTask(DB::rawUpdate(u"UPDATE pos_promotion SET restaurant_id = 'elsewhere'"_s));
        OrderProvider fresh(_t->clock);
        fresh.setSession(_t->session);
        runTask(fresh.getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        runTask(DB::rawUpdate(u"UPDATE pos_promotion SET restaurant_id = ?"_s, {OrderTerminal::kRestaurant}));
        const QStringList memory = stateOf(till ? *till : engine());
        const QStringList stored = stateOf(fresh);
        if (memory != stored)
            qWarning(
                "memory:\n%s\nstored:\n%s", qPrintable(memory.join(u'\n')), qPrintable(stored.join(u'\n')));
        QCOMPARE(memory, stored);
    }

    qint64 storedSyncDate()
    {
        return runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {_orderId}}))
            .first()
            .value(u"sync_date"_s)
            .toLongLong();
    }

private slots:
    void init()
    {
        _t = std::make_unique<OrderTerminal>();
        _t->signIn(Role::manager);
    }

    void cleanup()
    {
        if (_t)
            settleEngine();
        _t.reset();
    }

    // --- when a promotion applies -------------------------------------------------

    void availability_data()
    {
        QTest::addColumn<PosPromotion>("promotion");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");

        const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0));
        const Lines ab {line(u"A"_s, 3, 4), line(u"B"_s, 2, 9)};
        const QList<PosPromotionCondition> both {condition(u"A"_s, 2), condition(u"B"_s, 3)};
        QTest::newRow("and: the scarcer condition") << promotion(1, Kind::discountRateForPromotionalProducts,
            both) << ab << qint64(0) << noon << u"unavailable=0 outside=0 notApplicable=0 fit=2 reward=0"_s;
        QTest::newRow("or: the richer condition")
            << promotion(1, Kind::discountRateForPromotionalProducts, both, PromotionConditionType::or_) << ab
            << qint64(0) << noon << u"unavailable=0 outside=0 notApplicable=0 fit=3 reward=0"_s;

        PosPromotion morning = promotion(1, Kind::discountRateForPromotionalProducts, {condition(u"A"_s, 1)});
        morning.promotionTimes = {PosPromotionTime {{}, u"9:0"_s, u"13:30"_s}};
        const Lines a {line(u"A"_s, 3, 1)};
        QTest::newRow("a window covers its last millisecond")
            << morning << a << qint64(0) << QDateTime(QDate(2024, 5, 1), QTime(13, 30))
            << u"unavailable=0 outside=0 notApplicable=0 fit=1 reward=0"_s;
        QTest::newRow("and not the one after")
            << morning << a << qint64(0) << QDateTime(QDate(2024, 5, 1), QTime(13, 30, 0, 1))
            << u"unavailable=0 outside=1 notApplicable=0 fit=0 reward=0"_s;
        QTest::newRow("and not before it")
            << morning << a << qint64(0) << QDateTime(QDate(2024, 5, 1), QTime(8, 59, 59))
            << u"unavailable=0 outside=1 notApplicable=0 fit=0 reward=0"_s;
        PosPromotion night = morning;
        night.promotionTimes = {PosPromotionTime {{}, u"22:00"_s, u"02:00"_s}};
        for (const QTime at : {QTime(23, 0), QTime(1, 0)}) {
            QTest::addRow("a window over midnight at %s", qPrintable(at.toString()))
                << night << a << qint64(0) << QDateTime(QDate(2024, 5, 1), at)
                << u"unavailable=0 outside=1 notApplicable=0 fit=0 reward=0"_s;
        }
        PosPromotion takeOut = morning;
        takeOut.promotionTimes = {PosPromotionTime {}};
        takeOut.conditionTakeOut = true;
        QTest::newRow("take-out only, a table order")
            << takeOut << a << qint64(0) << noon
            << u"unavailable=1 outside=0 notApplicable=0 fit=0 reward=0"_s;
        QTest::newRow("take-out only, a pick-up order")
            << takeOut << a << qint64(1) << noon
            << u"unavailable=0 outside=0 notApplicable=0 fit=1 reward=0"_s;
        QTest::newRow("buy 2 get 1 over 7 units")
            << promotion(1, Kind::buyXGetYFree, {condition(u"A"_s, 2)}) << Lines {line(u"A"_s, 3, 7)}
            << qint64(0) << noon << u"unavailable=0 outside=0 notApplicable=0 fit=2 reward=2"_s;
        // A quantity condition of no units cannot be divided into deals.
        QTest::newRow("a condition of no units never holds")
            << promotion(1, Kind::fixedDiscountForEachPromotionalProduct, {condition(u"A"_s, 0)}) << a
            << qint64(0) << noon << u"unavailable=0 outside=0 notApplicable=1 fit=0 reward=0"_s;
        QTest::newRow("an amount reached with fewer units than asked")
            << promotion(1, Kind::discountRateForPromotionalProducts, {condition(u"A"_s, 2, 1, 5)})
            << Lines {line(u"A"_s, 6, 1)} << qint64(0) << noon
            << u"unavailable=0 outside=0 notApplicable=0 fit=1 reward=0"_s;
        QTest::newRow("neither units nor amount reached")
            << promotion(1, Kind::discountRateForPromotionalProducts, {condition(u"A"_s, 2, 1, 7)})
            << Lines {line(u"A"_s, 6, 1)} << qint64(0) << noon
            << u"unavailable=0 outside=0 notApplicable=1 fit=0 reward=0"_s;
        PosPromotion freeDelivery = promotion(1, Kind::freeDelivery, {condition(u"A"_s, 2)});
        QTest::newRow("free delivery with exactly its units")
            << freeDelivery << Lines {line(u"A"_s, 3, 2)} << qint64(2) << noon
            << u"unavailable=0 outside=0 notApplicable=0 fit=1 reward=0"_s;
        QTest::newRow("free delivery with a unit more")
            << freeDelivery << Lines {line(u"A"_s, 3, 3)} << qint64(2) << noon
            << u"unavailable=0 outside=0 notApplicable=1 fit=0 reward=0"_s;
    }

    void availability()
    {
        QFETCH(PosPromotion, promotion);
        QFETCH(Lines, lines);
        QFETCH(qint64, orderType);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        _t->clock.set(now);
        open({promotion}, lines, orderType);
        QCOMPARE(flags(loaded(promotion.id)), expected);
    }

    // The hours are read once a day: the next day's check measures against
    // that day's bounds, not the first day's.
    void theHoursFollowTheDay()
    {
        PosPromotion morning = promotion(1, Kind::discountRateForPromotionalProducts, {condition(u"A"_s, 1)});
        morning.promotionTimes = {PosPromotionTime {{}, u"9:0"_s, u"13:30"_s}};
        _t->clock.set(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
        open({morning}, {line(u"A"_s, 3, 1)});
        QVERIFY(!loaded(1).outsideHours);
        for (const auto &[at, outside] : {std::pair {QTime(8, 0), true}, std::pair {QTime(12, 0), false}}) {
            _t->clock.set(QDateTime(QDate(2024, 5, 2), at));
            runTask(engine().checkPromo());
            QCOMPARE(loaded(1).outsideHours, outside);
        }
    }

    // --- binding to lines and taking off -----------------------------------------------

    void buyTwoGetOneFree()
    {
        // A deal on each line, so that each deal keeps lines of its own.
        open({promotion(5, Kind::buyXGetYFree, {condition(u"A"_s, 2)})},
            {line(u"A"_s, 10, 3), line(u"A"_s, 10, 3)});
        QVERIFY(runTask(engine().applyPromocode(loaded(5))));
        QCOMPARE(shape(engine()), u"1+ 2~ 1+ 2~"_s);
        QCOMPARE(engine().order()->promoId, QList<qint64> {5});
        QCOMPARE(engine().discountsPromo(), 20.0);
        QCOMPARE(engine().total(), 40.0);
        verifyStored();

        // The linked line of the second deal: that deal ends, the first stays.
        QVERIFY(runTask(engine().removePromocodeItem(engine().items().at(3))));
        QCOMPARE(shape(engine()), u"1+ 2~ 1 2"_s);
        QCOMPARE(engine().order()->promoId, QList<qint64> {5});
        verifyStored();

        QVERIFY(runTask(engine().removePromocode(loaded(5))));
        QCOMPARE(shape(engine()), u"2 2 2"_s);
        QVERIFY(engine().order()->promoId.isEmpty());
        QCOMPARE(engine().total(), 60.0);
        verifyStored();
        QVERIFY(!runTask(engine().removePromocode(loaded(5))));
    }

    // What a guest paid stays as paid: taking a promotion off, or the deal of
    // one of its linked lines, leaves a paid free unit free.
    void aPaidRewardKeepsItsPrice_data()
    {
        QTest::addColumn<bool>("wholePromotion");
        QTest::newRow("the whole promotion") << true;
        QTest::newRow("the deal of its linked line") << false;
    }

    void aPaidRewardKeepsItsPrice()
    {
        QFETCH(bool, wholePromotion);
        open({promotion(5, Kind::buyXGetYFree, {condition(u"A"_s, 2)})}, {line(u"A"_s, 10, 3)});
        QVERIFY(runTask(engine().applyPromocode(loaded(5))));
        QCOMPARE(shape(engine()), u"1+ 2~"_s);
        const PosOrderItem reward = engine().items().at(0);
        runTask(
            DB::rawUpdate(u"UPDATE pos_order_item SET status = 2 WHERE local_id = ?"_s, {reward.localId}));
        runTask(engine().getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        settleEngine();
        QCOMPARE(engine().items().at(0).status, OrderItemStatus::paid);

        if (wholePromotion)
            QVERIFY(runTask(engine().removePromocode(loaded(5))));
        else
            QVERIFY(runTask(engine().removePromocodeItem(engine().items().at(1))));
        settleEngine();
        const PosOrderItem paid = engine().items().at(0);
        QCOMPARE(paid.localId, reward.localId);
        QCOMPARE(paid.promoId, qint64(5));
        QCOMPARE(paid.discountPromo, 10.0);
        verifyStored();
    }

    void theWholeDealTakenOff()
    {
        open({promotion(5, Kind::buyXGetYFree, {condition(u"A"_s, 2)})}, {line(u"A"_s, 10, 6)});
        QVERIFY(runTask(engine().applyPromocode(loaded(5))));
        QCOMPARE(shape(engine()), u"2+ 4~"_s);
        QVERIFY(runTask(engine().removePromocode(loaded(5))));
        QCOMPARE(shape(engine()), u"2 4"_s);
        verifyStored();
    }

    void discountUnits_data()
    {
        QTest::addColumn<bool>("onePerOrder");
        QTest::addColumn<QList<qint64>>("quantities");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two deals of a 5-unit line") << false << QList<qint64> {5} << u"4+ 1"_s;
        QTest::newRow("one per order over 1 and 3 units") << true << QList<qint64> {1, 3} << u"1+ 1+ 2"_s;
    }

    void discountUnits()
    {
        QFETCH(bool, onePerOrder);
        QFETCH(QList<qint64>, quantities);
        QFETCH(QString, expected);
        PosPromotion p = promotion(7, Kind::discountRateForPromotionalProducts, {condition(u"A"_s, 2)});
        p.onePerOrder = onePerOrder;
        Lines lines;
        for (qint64 q : quantities)
            lines.append(line(u"A"_s, 10, q));
        open({p}, lines);
        QVERIFY(runTask(engine().applyPromocode(loaded(7))));
        QCOMPARE(shape(engine()), expected);
        verifyStored();
    }

    void aDiscountFollowsNewUnits()
    {
        open({promotion(7, Kind::discountRateForPromotionalProducts, {condition(u"A"_s, 2)})},
            {line(u"A"_s, 10, 2)});
        QVERIFY(runTask(engine().applyPromocode(loaded(7))));
        QCOMPARE(shape(engine()), u"2+"_s);
        // Two more units on a line of their own: merged and bound again.
        PosOrderItem more = line(u"A"_s, 10, 2);
        more.orderId = _orderId;
        QVERIFY(
            runTask(engine().addItemWithOptions({{u"00000000-0000-0000-0000-000000000000"_s, more}}, {})));
        settleEngine();
        QCOMPARE(shape(engine()), u"4+"_s);
        QCOMPARE(engine().discountsPromo(), 4.0);
        verifyStored();
    }

    // A line given back by a promotion merges only into a line the kitchen
    // and the bill see as the same: a comment, a course or a guest of its
    // own keeps it apart, whether the promotion is taken off or re-fitted.
    void aLineGivenBackKeepsWhatTellsItApart_data()
    {
        QTest::addColumn<LinesChange>("change"); // on the first line
        QTest::addColumn<bool>("refit"); // re-fitted to two more units, else taken off
        // "units|comment|course|guest" of each line. Each pair of units is a
        // deal: both lines are bound, and the one taken off last is given
        // back to the other.
        QTest::addColumn<QStringList>("expected");
        const LinesChange comment = [](Lines &l) { l[0].comment = u"no onions"_s; };
        const LinesChange course = [](Lines &l) { l[0].kitchenFeed = 2; };
        const LinesChange guest = [](Lines &l) { l[0].grouping = 1; };
        QTest::newRow("equal lines merge") << LinesChange() << false << QStringList {u"4||0|0"_s};
        QTest::newRow("a comment, taken off")
            << comment << false << QStringList {u"2|no onions|0|0"_s, u"2||0|0"_s};
        QTest::newRow("a course, taken off") << course << false << QStringList {u"2||2|0"_s, u"2||0|0"_s};
        QTest::newRow("a guest, taken off") << guest << false << QStringList {u"2||0|1"_s, u"2||0|0"_s};
        QTest::newRow("a comment, re-fitted")
            << comment << true << QStringList {u"2|no onions|0|0"_s, u"2||0|0"_s};
    }

    void aLineGivenBackKeepsWhatTellsItApart()
    {
        QFETCH(LinesChange, change);
        QFETCH(bool, refit);
        QFETCH(QStringList, expected);
        PosPromotion p = promotion(7, Kind::discountRateForPromotionalProducts, {condition(u"A"_s, 2)});
        Lines lines {line(u"A"_s, 10, 2)};
        if (!refit)
            lines.append(line(u"A"_s, 10, 2));
        if (change)
            change(lines);
        open({p}, lines);
        QVERIFY(runTask(engine().applyPromocode(loaded(7))));
        settleEngine();
        QCOMPARE(engine().items().first().promoId, qint64(7));
        if (refit) {
            PosOrderItem more = line(u"A"_s, 10, 2);
            more.orderId = _orderId;
            QVERIFY(runTask(
                engine().addItemWithOptions({{u"00000000-0000-0000-0000-000000000000"_s, more}}, {})));
        } else {
            QVERIFY(runTask(engine().removePromocode(loaded(7))));
        }
        settleEngine();
        QStringList got;
        for (const PosOrderItem &l : engine().items())
            got.append(u"%1|%2|%3|%4"_s.arg(l.quantity).arg(l.comment).arg(l.kitchenFeed).arg(l.grouping));
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
        verifyStored();
    }

    // One bonus unit due for a product that stands on a free line of two:
    // one unit is split off and rewarded, no line is added.
    void rewardProducts_data()
    {
        QTest::addColumn<bool>("cashBack");
        QTest::addColumn<double>("discountsPromo");
        QTest::addColumn<double>("bonus");
        QTest::newRow("as a discount") << false << 5.0 << 0.0;
        QTest::newRow("as cash back") << true << 0.0 << 5.0;
    }

    void rewardProducts()
    {
        QFETCH(bool, cashBack);
        QFETCH(double, discountsPromo);
        QFETCH(double, bonus);
        PosPromotion p = promotion(11, Kind::rewardsForSpecificProducts, {condition(u"A"_s, 1)});
        PosPromotionOption bonusProduct;
        bonusProduct.menuId = u"B"_s;
        p.promotionOptions = {bonusProduct};
        p.numberOfProducts = 1;
        p.rewards = PromotionRewards::discountRateForBonusProducts;
        p.rewardValue = 100;
        p.addCashBack = cashBack;
        open({p}, {line(u"A"_s, 10, 1), line(u"B"_s, 5, 2)});
        runTask(_t->tree->restaurant().getMenu());
        QCOMPARE(loaded(11).rewardQty, 2);
        QVERIFY(runTask(engine().applyPromocode(loaded(11))));
        QCOMPARE(shape(engine()), u"1 1+ 1"_s);
        QCOMPARE(engine().discountsPromo(), discountsPromo);
        QCOMPARE(engine().order()->promoBonus, bonus);
        verifyStored();

        // Taking it off gives the unit back at its full price.
        QVERIFY(runTask(engine().removePromocode(loaded(11))));
        QCOMPARE(engine().discountsPromo(), 0.0);
        QCOMPARE(engine().order()->promoBonus, 0.0);
        verifyStored();
    }

    // The restaurant's one delivery rate, "Centre" at 4.50.
    static void storeDeliveryRate()
    {
        PosDeliveryConfig config;
        config.id = u"dc"_s;
        config.restaurantId = OrderTerminal::kRestaurant;
        config.active = true;
        PosDeliveryRate rate;
        rate.name = u"Centre"_s;
        rate.rate = 4.5;
        rate.basePrice = 4.5;
        config.rates = QList<PosDeliveryRate> {rate};
        runTask(DB::insert(u"pos_delivery_config"_s, config.toJsonDB()));
    }

    void freeDeliveryEndsWithAThirdUnit()
    {
        storeDeliveryRate();
        open({promotion(9, Kind::freeDelivery, {condition(u"A"_s, 2)})}, {line(u"A"_s, 10, 2)}, 2,
            u"UPDATE pos_order SET delivery_rate = 'Centre', delivery_price = 4.5, delivery_base_price = 4.5 "
            "WHERE id = ?"_s);
        QVERIFY(runTask(engine().applyPromocode(loaded(9))));
        QCOMPARE(engine().order()->deliveryPrice, 0.0);
        QCOMPARE(engine().total(), 20.0);
        verifyStored();

        QCOMPARE(runTask(engine().clcPlus(engine().items().first())), 3);
        settleEngine();
        QVERIFY(engine().order()->promoId.isEmpty());
        QCOMPARE(engine().order()->deliveryPrice, 4.5);
        QCOMPARE(engine().total(), 34.5);
        verifyStored();
    }

    // A free delivery that leaves an order gives a rate back only to a
    // delivery order: a table or pick-up order is never charged for one.
    void freeDeliveryLeavesAnOrderNotDelivered_data()
    {
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<bool>("deliveryOnly"); // the promotion holds for delivery orders only
        QTest::addColumn<int>("change");
        QTest::addColumn<qint64>("units");
        QTest::newRow("a delivery order switched to a table")
            << qint64(2) << true << int(toTable) << qint64(2);
        QTest::newRow("a delivery order switched to pick-up")
            << qint64(2) << true << int(toPickUp) << qint64(2);
        QTest::newRow("a third unit ends the deal of a table order")
            << qint64(0) << false << int(thirdUnit) << qint64(3);
        QTest::newRow("taken off a table order by hand") << qint64(0) << false << int(byHand) << qint64(2);
    }

    void freeDeliveryLeavesAnOrderNotDelivered()
    {
        QFETCH(qint64, orderType);
        QFETCH(bool, deliveryOnly);
        QFETCH(int, change);
        QFETCH(qint64, units);
        storeDeliveryRate();
        PosPromotion freeDelivery = promotion(9, Kind::freeDelivery, {condition(u"A"_s, 2)});
        freeDelivery.conditionDelivery = deliveryOnly;
        open({freeDelivery}, {line(u"A"_s, 5, 2)}, orderType,
            orderType == 2 ? u"UPDATE pos_order SET delivery_rate = 'Centre', delivery_price = 4.5, "
                             "delivery_base_price = 4.5 WHERE id = ?"_s
                           : QString());
        QVERIFY(runTask(engine().applyPromocode(loaded(9))));
        QCOMPARE(engine().total(), 10.0);

        switch (DeliveryChange(change)) {
        case toTable:
        case toPickUp:
            QCOMPARE(runTask(engine().updateOrderType(_orderId, change == toTable ? 0 : 1)), 1);
            break;
        case thirdUnit:
            QCOMPARE(runTask(engine().clcPlus(engine().items().first())), 3);
            break;
        case byHand:
            QVERIFY(runTask(engine().removePromocode(loaded(9))));
            break;
        }
        settleEngine();
        QVERIFY(engine().order()->promoId.isEmpty());
        QCOMPARE(engine().order()->deliveryPrice, 0.0);
        QCOMPARE(engine().order()->deliveryBasePrice, 0.0);
        QCOMPARE(engine().total(), 5.0 * double(units));
        const Row stored
            = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {_orderId}})).first();
        QCOMPARE(stored.value(u"delivery_price"_s).toDouble(), 0.0);
        QCOMPARE(stored.value(u"promo_id"_s).toString(),
            engine().order()->toJsonDB().value(u"promo_id"_s).toString());
        verifyStored();
    }

    // A "spend X" deal met exactly is given, however the amount is made up:
    // the sums that decide it are whole cents, not doubles.
    void aDealForAnAmountMetExactly_data()
    {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("total");
        QTest::newRow("0.50 and one line of six at 1.90 for 10")
            << Lines {line(u"B"_s, 0.5, 1), line(u"A"_s, 1.9, 6)} << 10.0 << 11.4;
        QTest::newRow("0.70 and two at 0.10 for 0.80")
            << Lines {line(u"B"_s, 0.7, 1), line(u"A"_s, 0.1, 2)} << 0.8 << 0.8;
        QTest::newRow("one line of four at 0.10 for 0.30") << Lines {line(u"A"_s, 0.1, 4)} << 0.3 << 0.3;
        QTest::newRow("0.10, 0.20 and 0.05 for 0.30")
            << Lines {line(u"A"_s, 0.1, 1), line(u"B"_s, 0.2, 1), line(u"C"_s, 0.05, 1)} << 0.3 << 0.3;
    }

    void aDealForAnAmountMetExactly()
    {
        QFETCH(Lines, lines);
        QFETCH(double, amount);
        QFETCH(double, total);
        open({promotion(5, Kind::buyXGetYFree, {condition(u"cat"_s, 0, 0, amount)})}, lines);
        const PosPromotion &deal = loaded(5);
        QVERIFY2(!deal.notApplicable && !deal.unavailable, qPrintable(flags(deal)));
        QVERIFY(runTask(engine().applyPromocode(deal)));
        qint64 free = 0;
        for (const PosOrderItem &l : engine().items())
            free += l.promoId == 5 ? l.quantity : 0;
        QCOMPARE(free, qint64(1));
        QCOMPARE(engine().total(), total);
        verifyStored();
    }

    // A deal's writes, joined per row, store what each statement run on its
    // own stores: the same rows, and the same lines in the engine.
    void aDealStoresWhatEachStatementWould_data()
    {
        QTest::addColumn<PosPromotion>("deal");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QString>("sql"); // run on the order's lines before it opens
        QTest::addColumn<int>("lessened"); // the line a unit is then taken from; -1 none
        QTest::addColumn<QString>("expected");
        // At 10 for 25 or more, with one unit free, a deal is 3 + 1 units.
        const PosPromotion amount = promotion(5, Kind::buyXGetYFree, {condition(u"A"_s, 0, 0, 25)});
        const PosPromotion units = promotion(5, Kind::buyXGetYFree, {condition(u"A"_s, 2)});
        QTest::newRow("one deal") << amount << Lines {line(u"A"_s, 10, 4)} << QString() << -1 << u"3~ 1+"_s;
        QTest::newRow("many deals on one line")
            << amount << Lines {line(u"A"_s, 10, 13)} << QString() << -1 << u"3+ 9~ 1"_s;
        QTest::newRow("a deal a line")
            << units << Lines {line(u"A"_s, 10, 3), line(u"A"_s, 10, 3), line(u"A"_s, 10, 2)} << QString()
            << -1 << u"1+ 2~ 1+ 2~ 2"_s;
        QTest::newRow("a deal, then a unit taken off")
            << amount << Lines {line(u"A"_s, 10, 9)} << QString() << 1 << u"1~ 1+ 2~ 3~ 1+"_s;
        QTest::newRow("a line of another till between, known by its server id")
            << amount << Lines {line(u"A"_s, 10, 2), line(u"A"_s, 10, 3), line(u"A"_s, 10, 4)}
            << u"UPDATE pos_order_item SET id = 991, local_id = '' WHERE order_id = ? AND quantity = 3"_s
            << -1 << u"2~ 1~ 1+ 2~ 1~ 1+ 1"_s;
    }

    void aDealStoresWhatEachStatementWould()
    {
        QFETCH(PosPromotion, deal);
        QFETCH(Lines, lines);
        QFETCH(QString, sql);
        QFETCH(int, lessened);
        QFETCH(QString, expected);
        struct Outcome
        {
            QString shape;
            QStringList rows;
            QStringList lines;
        };
        const auto outcome = [&](OrderBatch::Writes writes) {
            _t.reset();
            _t = std::make_unique<OrderTerminal>();
            _t->signIn(Role::manager);
            OrderProviderTest::setPromoWrites(engine(), writes);
            for (const PosPromotion &p : {deal})
                runTask(DB::insert(u"pos_promotion"_s, p.toJsonDB()));
            menu(lines);
            _orderId = _t->addOrder(0, lines);
            if (!sql.isEmpty())
                runTask(DB::rawUpdate(sql, {_orderId}));
            runTask(engine().getOrder(_orderId, RestaurantIntegration::menuOrder, true));
            Outcome out;
            if (!runTask(engine().applyPromocode(loaded(deal.id))))
                return out;
            if (lessened >= 0)
                runTask(engine().clcMinus(engine().items().at(lessened)));
            verifyStored();
            out.shape = shape(engine());
            // Keys made anew differ between the runs: each is named by where
            // it first shows in the rows.
            const QList<Row> rows = runTask(DB::rawQuery(
                {_orderId}, u"SELECT * FROM pos_order_item WHERE order_id = ? ORDER BY rowid"_s));
            QList<std::pair<QString, QString>> names {{_orderId, u"order"_s}};
            for (const Row &row : rows) {
                for (const QString &column : {u"local_id"_s, u"local_parent_id"_s, u"component_id"_s}) {
                    const QString key = row.value(column).toString();
                    const bool named = std::any_of(names.cbegin(), names.cend(),
                        [&key](const std::pair<QString, QString> &n) { return n.first == key; });
                    if (!key.isEmpty() && !named)
                        names.append({key, u"key%1"_s.arg(names.size())});
                }
            }
            const auto renamed = [&names](QString text) {
                for (const auto &[key, name] : names)
                    text.replace(key, name);
                return text;
            };
            for (const Row &row : rows) {
                QString text;
                for (auto it = row.cbegin(); it != row.cend(); ++it)
                    text += it.key() + u'=' + QString::fromLatin1(it.value().typeName()) + u':'
                        + it.value().toString() + u' ';
                out.rows.append(renamed(text));
            }
            for (const QString &l : stateOf(engine()))
                out.lines.append(renamed(l));
            return out;
        };
        const Outcome joined = outcome(OrderBatch::Writes::joined);
        const Outcome apart = outcome(OrderBatch::Writes::eachAsGiven);
        QCOMPARE(joined.shape, expected);
        QCOMPARE(apart.shape, expected);
        QCOMPARE(joined.rows, apart.rows);
        QCOMPARE(joined.lines, apart.lines);
    }

    // --- faults that must not come back --------------------------------------------------

    // A refused promotion changes nothing: not its id, not the free delivery
    // that it would have replaced, not the order's upload mark.
    void aRefusedPromotionLeavesFreeDelivery()
    {
        PosPromotion fixedPrice = promotion(3, Kind::fixedPricesForPromotionProducts, {condition(u"A"_s, 1)});
        fixedPrice.conditions.first().price = 50; // above the product's price: nothing to take off
        PosPromotion freeDelivery = promotion(9, Kind::freeDelivery, {condition(u"A"_s, 2)});
        freeDelivery.excludeForPromo = {3};
        open({fixedPrice, freeDelivery}, {line(u"A"_s, 10, 2)}, 2,
            u"UPDATE pos_order SET delivery_price = 4.5 WHERE id = ?"_s);
        QVERIFY(runTask(engine().applyPromocode(loaded(9))));
        settleEngine();
        const QStringList before = stateOf(engine());
        const qint64 mark = storedSyncDate();
        runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = 5 WHERE id = ?"_s, {_orderId}));

        QVERIFY(!runTask(engine().applyPromocode(loaded(3))));
        QCOMPARE(stateOf(engine()), QStringList(before));
        QCOMPARE(engine().order()->promoId, QList<qint64> {9});
        QCOMPARE(storedSyncDate(), 5);
        runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = ? WHERE id = ?"_s, {mark, _orderId}));
        verifyStored();
    }

    // Taps that queue behind a slow database: each re-check sees the lines as
    // the taps before it left them, so no unit is given twice.
    void fastTapsOnADeal_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("the linked line of an applied deal") << false;
        QTest::newRow("a line of an automatic promotion") << true;
    }

    void fastTapsOnADeal()
    {
        QFETCH(bool, automatic);
        PosPromotion p = promotion(5, Kind::buyXGetYFree, {condition(u"A"_s, 2)});
        p.automaticallyApply = automatic;
        open({p}, {line(u"A"_s, 10, automatic ? 2 : 3)});
        if (!automatic) {
            QVERIFY(runTask(engine().applyPromocode(loaded(5))));
            QCOMPARE(shape(engine()), u"1+ 2~"_s);
        }
        const PosOrderItem tapped = engine().items().last();
        int done = 0;
        {
            DbGate slow;
            for (int i = 0; i < 10; ++i) {
                fireAndForget(
                    [](OrderProvider &e, PosOrderItem l, int &count) -> QCoro::Task<> {
                        auto raising = e.clcPlus(l);
                        co_await std::move(raising);
                        ++count;
                    }(engine(), tapped, done),
                    u"tap"_s);
            }
            slow.open();
        }
        QTRY_COMPARE(done, 10);
        settleEngine();
        qint64 units = 0;
        qint64 free = 0;
        for (const PosOrderItem &l : engine().items()) {
            units += l.quantity;
            if (l.promoId == 5)
                free += l.quantity;
        }
        QCOMPARE(units, automatic ? 12 : 13);
        QCOMPARE(free, 4);
        QCOMPARE(engine().order()->promoId, QList<qint64> {5});
        verifyStored();
    }

    // An "or" discount whose category condition takes the unit its product
    // condition leaves over: each re-check finds more units bound than the
    // product condition covers and re-fits, coming back to the same lines
    // (with a guest as they were; without one merged back and split off
    // again). Nothing is written then: not the lines, not the upload mark.
    void anUnchangedRecheckWritesNothing_data()
    {
        QTest::addColumn<qint64>("guest");
        QTest::newRow("lines of a guest") << qint64(1);
        QTest::newRow("lines without a guest") << qint64(0);
    }

    void anUnchangedRecheckWritesNothing()
    {
        QFETCH(qint64, guest);
        PosPromotion p = promotion(7, Kind::discountRateForPromotionalProducts,
            {condition(u"A"_s, 2), condition(u"cat"_s, 1, 1)}, PromotionConditionType::or_);
        PosOrderItem three = line(u"A"_s, 10, 3);
        three.grouping = guest;
        open({p}, {three});
        QVERIFY(runTask(engine().applyPromocode(loaded(7))));
        settleEngine();
        QCOMPARE(shape(engine()), u"2+ 1+"_s);
        const QStringList before = stateOf(engine());
        const qint64 mark = storedSyncDate();
        runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = 5 WHERE id = ?"_s, {_orderId}));

        for (int i = 0; i < 2; ++i) {
            runTask(engine().checkPromo());
            runTask(engine().checkAppliedPromo());
            settleEngine();
        }
        QCOMPARE(storedSyncDate(), 5);
        QCOMPARE(stateOf(engine()), before);
        QCOMPARE(engine().discountsPromo(), 3.0);
        runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = ? WHERE id = ?"_s, {mark, _orderId}));
        verifyStored();
    }

    // The counts the re-checks share are those of the lines as they are
    // now, whatever way the lines changed since they were counted: in place,
    // by a copy swapped in, grown or emptied.
    void theSharedCountsFollowEveryChange_data()
    {
        using Change = LinesChange;
        QTest::addColumn<Change>("change");
        QTest::newRow("nothing") << Change([](Lines &) {});
        QTest::newRow("units raised in place") << Change([](Lines &l) { l[0].quantity += 2; });
        QTest::newRow("price changed in place") << Change([](Lines &l) { l.last().price = 7.5; });
        QTest::newRow("bound to a promotion") << Change([](Lines &l) { l[1].promoId = 7; });
        QTest::newRow("paid") << Change([](Lines &l) { l[0].status = OrderItemStatus::paid; });
        QTest::newRow("an edited copy swapped in") << Change([](Lines &l) {
            Lines copy = l;
            copy[2].menuId = u"C"_s;
            l = std::move(copy);
        });
        QTest::newRow("a line added") << Change([](Lines &l) { l.append(line(u"B"_s, 3, 4)); });
        QTest::newRow("emptied") << Change([](Lines &l) { l.clear(); });
    }

    void theSharedCountsFollowEveryChange()
    {
        QFETCH(LinesChange, change);
        const auto text = [](const promotions::PromoStats &stats) {
            QStringList entries;
            for (auto it = stats.cbegin(); it != stats.cend(); ++it)
                entries.append(it.key() + u'=' + it.value().toString());
            entries.sort();
            return entries;
        };
        Lines lines {line(u"A"_s, 10, 2), line(u"B"_s, 4, 1), line(u"A"_s, 10, 3)};
        promotions::PromoStatMemo memo;
        for (bool includePromo : {false, true}) {
            for (bool skipPaid : {false, true})
                memo.of(lines, includePromo, skipPaid);
        }
        change(lines);
        for (bool includePromo : {false, true}) {
            for (bool skipPaid : {false, true}) {
                QCOMPARE(text(memo.of(lines, includePromo, skipPaid)),
                    text(promotions::promoStat(lines, includePromo, skipPaid)));
            }
        }
    }

    // A line counts as one point whatever its units, so the count costs what
    // the lines do; a line above the quantity bound takes no part at all.
    void theStatisticsCountALineAtOnce()
    {
        PosOrderItem huge(u"B"_s, u"B"_s, 1, 1'000'000, 1);
        huge.menuParentId = u"other"_s;
        const Lines lines {line(u"A"_s, 2.5, 9'999), huge, line(u"A"_s, 4, 2)};
        const promotions::PromoStats stats = promotions::promoStat(lines, true);
        const PromotionCatStat *all = promotions::statOf(stats, promotions::kAll);
        QVERIFY(all && all->items);
        QCOMPARE(all->items->size(), 2);
        QCOMPARE(all->qty, 10'001);
        QCOMPARE(all->amount(), 2.5 * 9'999 + 8);
        QCOMPARE(all->getFit(0, 24'995.0), 3);
        QCOMPARE(all->getFit(0, 25'000.0), 1);
        QVERIFY(!promotions::statOf(stats, u"B"_s));
        QVERIFY(!promotions::statOf(stats, u"other"_s));
        QCOMPARE(promotions::statOf(stats, u"cat"_s)->qty, 10'001);
    }

    // Whole deals of one line are given at once: one line of the free units
    // and one of the units bought, however many deals the line holds.
    void buyTwoGetOneOnOneLine_data()
    {
        QTest::addColumn<QList<qint64>>("quantities");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<double>("total");
        QTest::newRow("one deal") << QList<qint64> {3} << u"1+ 2~"_s << 20.0;
        QTest::newRow("two deals") << QList<qint64> {6} << u"2+ 4~"_s << 40.0;
        QTest::newRow("two deals and a unit") << QList<qint64> {7} << u"2+ 4~ 1"_s << 50.0;
        QTest::newRow("a deal a line") << QList<qint64> {3, 3} << u"1+ 2~ 1+ 2~"_s << 40.0;
        QTest::newRow("1,200 units") << QList<qint64> {1'200} << u"400+ 800~"_s << 8'000.0;
        QTest::newRow("9,999 units") << QList<qint64> {9'999} << u"3333+ 6666~"_s << 66'660.0;
    }

    void buyTwoGetOneOnOneLine()
    {
        QFETCH(QList<qint64>, quantities);
        QFETCH(QString, expected);
        QFETCH(double, total);
        Lines lines;
        for (qint64 q : quantities)
            lines.append(line(u"A"_s, 10, q));
        open({promotion(5, Kind::buyXGetYFree, {condition(u"A"_s, 2)})}, lines);
        QVERIFY(runTask(engine().applyPromocode(loaded(5))));
        QCOMPARE(shape(engine()), expected);
        QCOMPARE(engine().total(), total);
        verifyStored();
    }

    // A deal for an amount: the units that reach the amount, and the free
    // units after them. Whole deals of one line are given at once; the
    // order then costs what it costs with the same units on one line a deal,
    // where the deals are formed one at a time, and as many units are free.
    void buyForAnAmountOnOneLine_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("expected");
        // At 10 for 25 or more, with one unit free, a deal is 3 + 1 units.
        QTest::newRow("one deal") << 10.0 << 25.0 << qint64(1) << qint64(4) << u"3~ 1+"_s;
        QTest::newRow("one deal and some") << 10.0 << 25.0 << qint64(1) << qint64(7) << u"3~ 1+ 3"_s;
        QTest::newRow("two deals") << 10.0 << 25.0 << qint64(1) << qint64(8) << u"2+ 6~"_s;
        QTest::newRow("two deals and a unit") << 10.0 << 25.0 << qint64(1) << qint64(9) << u"2+ 6~ 1"_s;
        QTest::newRow("two deals and three units") << 10.0 << 25.0 << qint64(1) << qint64(11) << u"2+ 6~ 3"_s;
        QTest::newRow("the amount reached exactly") << 2.5 << 7.5 << qint64(1) << qint64(12) << u"3+ 9~"_s;
        QTest::newRow("a unit above the amount") << 30.0 << 25.0 << qint64(1) << qint64(5) << u"2+ 2~ 1"_s;
        QTest::newRow("two free units a deal") << 10.0 << 25.0 << qint64(2) << qint64(10) << u"4+ 6~"_s;
        QTest::newRow("a price that divides unevenly")
            << 0.1 << 0.3 << qint64(1) << qint64(13) << u"3+ 9~ 1"_s;
        QTest::newRow("9,999 units") << 10.0 << 25.0 << qint64(1) << qint64(9'999) << u"2499+ 7497~ 3"_s;
    }

    void buyForAnAmountOnOneLine()
    {
        QFETCH(double, price);
        QFETCH(double, amount);
        QFETCH(qint64, free);
        QFETCH(qint64, units);
        QFETCH(QString, expected);
        PosPromotion p = promotion(5, Kind::buyXGetYFree, {condition(u"A"_s, 0, 0, amount)});
        p.numberOfProducts = free;
        open({p}, {line(u"A"_s, price, units)});
        QVERIFY(runTask(engine().applyPromocode(loaded(5))));
        QCOMPARE(shape(engine()), expected);
        verifyStored();
        const auto freeUnits = [this] {
            qint64 n = 0;
            for (const PosOrderItem &l : engine().items())
                n += l.promoId > 0 ? l.quantity : 0;
            return n;
        };
        const double total = engine().total();
        const qint64 given = freeUnits();

        // The same units, one line a deal and a line of the rest: for small
        // counts, as one deal at a time costs what its units do.
        if (units > 100)
            return;
        const qint64 each = qint64(std::ceil(amount / price)) + free;
        Lines apart;
        for (qint64 left = units; left > 0; left -= each)
            apart.append(line(u"A"_s, price, std::min(each, left)));
        _orderId = _t->addOrder(0, apart);
        runTask(engine().getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        QVERIFY(runTask(engine().applyPromocode(loaded(5))));
        QCOMPARE(engine().total(), total);
        QCOMPARE(freeUnits(), given);
        verifyStored();
    }

    // A unit taken off an applied promotion takes back what that unit stood
    // for and no more: one deal of a buy-X-get-Y line however many deals the
    // line holds, the discount of the units no condition covers any longer.
    // The promotion stays listed, and the figures hold when the order is read
    // again and at the sync round after the staff left it, neither of which
    // writes to it; the same when the unit is taken off on another till.
    void aUnitTakenOffADeal_data()
    {
        QTest::addColumn<PosPromotion>("promotion");
        QTest::addColumn<double>("price");
        QTest::addColumn<QList<qint64>>("quantities");
        QTest::addColumn<QString>("tapped"); // "free", "bought" or "outside" (a unit no deal holds)
        QTest::addColumn<bool>("otherTill");
        QTest::addColumn<qint64>("discount"); // cents, once the unit is off
        QTest::addColumn<qint64>("total"); // cents
        QTest::addColumn<double>("option"); // a lemon on each unit at this price; 0 none

        // 10 % or 0.50 off each unit when 2 are bought, at 3.33.
        const PosPromotion rate
            = promotion(7, Kind::discountRateForPromotionalProducts, {condition(u"A"_s, 2)});
        PosPromotion fixed
            = promotion(7, Kind::fixedDiscountForEachPromotionalProduct, {condition(u"A"_s, 2)});
        fixed.fixedDiscount = 0.5;
        // Buy 2, get 1 free; spend 25, get 1 free: at 10.00 a deal is 3 or 4 units.
        const PosPromotion buyX = promotion(5, Kind::buyXGetYFree, {condition(u"A"_s, 2)});
        const PosPromotion spend = promotion(5, Kind::buyXGetYFree, {condition(u"A"_s, 0, 0, 25)});
        const auto automatic = [](PosPromotion p) {
            p.automaticallyApply = true;
            return p;
        };
        using Q = QList<qint64>;
        const auto row
            = [](const char *name, const PosPromotion &p, double price, const Q &quantities,
                  const QString &tapped, bool otherTill, qint64 discount, qint64 total, double option = 0) {
                  QTest::newRow(name)
                      << p << price << quantities << tapped << otherTill << discount << total << option;
              };
        // 3 units left: 2 keep their discount.
        row("rate, one line of 4", rate, 3.33, Q {4}, u"free"_s, false, 66, 933);
        row("rate, lines of 2 and 2", rate, 3.33, Q {2, 2}, u"free"_s, false, 66, 933);
        row("rate, the unit outside", rate, 3.33, Q {5}, u"outside"_s, false, 132, 1200);
        row("rate, automatic", automatic(rate), 3.33, Q {4}, u"free"_s, false, 66, 933);
        row("rate, on another till", rate, 3.33, Q {4}, u"free"_s, true, 66, 933);
        row("fixed, one line of 4", fixed, 3.33, Q {4}, u"free"_s, false, 100, 899);
        row("fixed, lines of 3 and 1", fixed, 3.33, Q {3, 1}, u"free"_s, false, 100, 899);
        // 5 units left: one deal of 3, 2 units at full price.
        row("buy 2 get 1, one line, a free unit", buyX, 10, Q {6}, u"free"_s, false, 1000, 4000);
        row("buy 2 get 1, one line, a bought unit", buyX, 10, Q {6}, u"bought"_s, false, 1000, 4000);
        row("buy 2 get 1, a deal a line, a free unit", buyX, 10, Q {3, 3}, u"free"_s, false, 1000, 4000);
        row("buy 2 get 1, a deal a line, a bought unit", buyX, 10, Q {3, 3}, u"bought"_s, false, 1000, 4000);
        row("buy 2 get 1, automatic", automatic(buyX), 10, Q {6}, u"free"_s, false, 1000, 4000);
        // A free unit is free with its lemon.
        row("buy 2 get 1, with options, a free unit", buyX, 10, Q {6}, u"free"_s, false, 1050, 4200, 0.5);
        row("buy 2 get 1, with options, a bought unit", buyX, 10, Q {6}, u"bought"_s, false, 1050, 4200, 0.5);
        // 1,199 units left: 399 deals.
        row("buy 2 get 1, one line of 1,200", buyX, 10, Q {1'200}, u"free"_s, false, 399'000, 800'000);
        row("buy 2 get 1, on another till", buyX, 10, Q {6}, u"bought"_s, true, 1000, 4000);
        // 7 units left: one deal of 4, 3 units at full price.
        row("spend 25, one line, a free unit", spend, 10, Q {8}, u"free"_s, false, 1000, 6000);
        row("spend 25, one line, a bought unit", spend, 10, Q {8}, u"bought"_s, false, 1000, 6000);
        row("spend 25, a deal a line, a free unit", spend, 10, Q {4, 4}, u"free"_s, false, 1000, 6000);
        row("spend 25, a deal a line, a bought unit", spend, 10, Q {4, 4}, u"bought"_s, false, 1000, 6000);
        row("spend 25, automatic", automatic(spend), 10, Q {8}, u"bought"_s, false, 1000, 6000);
        row("spend 25, on another till", spend, 10, Q {8}, u"free"_s, true, 1000, 6000);
    }

    void aUnitTakenOffADeal()
    {
        QFETCH(PosPromotion, promotion);
        QFETCH(double, price);
        QFETCH(QList<qint64>, quantities);
        QFETCH(QString, tapped);
        QFETCH(bool, otherTill);
        QFETCH(qint64, discount);
        QFETCH(qint64, total);
        QFETCH(double, option);
        Lines lines;
        for (qint64 q : quantities) {
            lines.append(line(u"A"_s, price, q));
            if (option <= 0)
                continue;
            lines.last().localId = newTimeUuid();
            PosOrderItem lemon = line(u"L"_s, option, q);
            lemon.menuParentId = u"extras"_s;
            lemon.localParentId = lines.last().localId;
            lines.append(lemon);
        }
        open({promotion}, lines);
        if (!promotion.automaticallyApply)
            QVERIFY(runTask(engine().applyPromocode(loaded(promotion.id))));
        settleEngine();
        QCOMPARE(engine().order()->promoId, QList<qint64> {promotion.id});
        const auto unitOf = [&](const OrderProvider &e) {
            for (const PosOrderItem &l : e.items()) {
                const bool free = l.promoId == promotion.id;
                const bool bought = !free && !l.promoRelated.isEmpty();
                if ((tapped == u"free"_s && free) || (tapped == u"bought"_s && bought)
                    || (tapped == u"outside"_s && !free && !bought))
                    return l;
            }
            qFatal("no unit to tap");
        };
        const auto cents = [](double amount) { return qRound64(amount * 100); };
        // The figures a till shows, and its memory equal to the stored rows.
        const auto verifyFigures = [&](const OrderProvider &till, const char *when) {
            const QString at = QString::fromLatin1(when) + u": "_s + shape(till);
            QVERIFY2(cents(till.discountsPromo()) == discount && cents(till.total()) == total,
                qPrintable(at + u" discount %1 total %2"_s.arg(till.discountsPromo()).arg(till.total())));
            QVERIFY2(till.order()->promoId == QList<qint64> {promotion.id}, qPrintable(at));
            verifyStored(&till);
        };
        qint64 round = 1;
        const auto syncRound = [&] {
            engine().setLastSync(syncMark(++round, PosSync::kOrders));
            QTRY_VERIFY(!engine().loading());
            settleEngine();
        };

        if (otherTill) {
            OrderProvider other(_t->clock);
            other.setSession(_t->session);
            runTask(other.getOrder(_orderId, RestaurantIntegration::menuOrder, true));
            settleEngine();
            runTask(other.clcMinus(unitOf(other)));
            settleEngine();
            verifyFigures(other, "the unit off on the other till");
            if (QTest::currentTestFailed())
                return;
            runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = 5 WHERE id = ?"_s, {_orderId}));
            syncRound();
            QCOMPARE(storedSyncDate(), 5);
        } else {
            runTask(engine().clcMinus(unitOf(engine())));
            settleEngine();
        }
        verifyFigures(engine(), "the unit off");
        if (QTest::currentTestFailed())
            return;

        // Uploaded since: neither reading the order again nor a sync round
        // after the staff left it writes to it.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = 5 WHERE id = ?"_s, {_orderId}));
        runTask(engine().getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        settleEngine();
        verifyFigures(engine(), "read again");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(storedSyncDate(), 5);
        const QStringList held = stateOf(engine());
        runTask(engine().clearOrderLock());
        QVERIFY(engine().orderLeft());
        syncRound();
        verifyFigures(engine(), "a sync round");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(storedSyncDate(), 5);
        QCOMPARE(stateOf(engine()), held);
    }

    // Two deals of buy 2 get 1 on one line, and a guest paid two of the
    // units bought: a unit taken off the rest gives back one deal, and the
    // paid units keep theirs.
    void aUnitTakenOffADealPartlyPaid_data()
    {
        QTest::addColumn<int>("tapped"); // the line the unit is taken off
        QTest::addColumn<QString>("expected");
        QTest::newRow("a free unit") << 0 << u"1+ 2~ 2"_s;
        QTest::newRow("an unpaid bought unit") << 2 << u"1 1+ 2~ 1"_s;
    }

    void aUnitTakenOffADealPartlyPaid()
    {
        QFETCH(int, tapped);
        QFETCH(QString, expected);
        PosOrderItem free = line(u"A"_s, 10, 2);
        free.localId = newTimeUuid();
        free.promoId = 5;
        free.discountPromo = 20;
        free.calculateTax();
        PosOrderItem paid = line(u"A"_s, 10, 2);
        paid.localId = newTimeUuid();
        paid.status = OrderItemStatus::paid;
        paid.promoRelated = {PosPromoRelated {{}, 5, 0, free.localId}};
        PosOrderItem open = paid;
        open.localId = newTimeUuid();
        open.status = free.status;
        this->open({promotion(5, Kind::buyXGetYFree, {condition(u"A"_s, 2)})}, {free, paid, open}, 0,
            u"UPDATE pos_order SET promo_id = '5' WHERE id = ?"_s);
        settleEngine();
        QCOMPARE(shape(engine()), u"2+ 2~ 2~"_s);
        QCOMPARE(engine().total(), 40.0);

        runTask(engine().clcMinus(engine().items().at(tapped)));
        settleEngine();
        QCOMPARE(shape(engine()), expected);
        QCOMPARE(engine().discountsPromo(), 10.0);
        QCOMPARE(engine().total(), 40.0);
        QCOMPARE(engine().order()->promoId, QList<qint64> {5});
        const auto kept = std::find_if(engine().items().cbegin(), engine().items().cend(),
            [&paid](const PosOrderItem &l) { return l.localId == paid.localId; });
        QVERIFY(kept != engine().items().cend());
        QCOMPARE(kept->status, OrderItemStatus::paid);
        QCOMPARE(kept->quantity, 2);
        QVERIFY(!kept->promoRelated.isEmpty());
        verifyStored();
    }

    // Counts of a deal from the server far beyond what any order holds: the
    // deal is never met, and nothing is given for it.
    void countsBeyondAnyOrderAreNeverMet_data()
    {
        QTest::addColumn<qint64>("toBuy");
        QTest::addColumn<qint64>("free");
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        QTest::newRow("units to buy") << largest << qint64(1);
        QTest::newRow("free units") << qint64(2) << largest;
        QTest::newRow("both") << largest << largest;
        QTest::newRow("summing to two") << largest << std::numeric_limits<qint64>::min() + 3;
        QTest::newRow("minus one to buy, one free") << qint64(-1) << qint64(1);
    }

    void countsBeyondAnyOrderAreNeverMet()
    {
        QFETCH(qint64, toBuy);
        QFETCH(qint64, free);
        // As the settings download brings it.
        JsonObject json = promotion(5, Kind::buyXGetYFree, {condition(u"A"_s, 2)}).toJson();
        json.insert(u"number_of_products"_s, free);
        JsonArray conditions = json.value(u"conditions"_s).toArray();
        JsonObject first = conditions.at(0).toMap();
        first.insert(u"how_much"_s, toBuy);
        conditions[0] = first;
        json.insert(u"conditions"_s, conditions);
        open({PosPromotion::fromJson(json)}, {line(u"A"_s, 10, 6), line(u"A"_s, 10, 3)});
        QVERIFY(loaded(5).notApplicable);
        runTask(engine().applyPromocode(loaded(5)));
        QCOMPARE(shape(engine()), u"6 3"_s);
        QCOMPARE(engine().total(), 90.0);
        verifyStored();
    }

    // A line above the quantity bound can come only from another till or the
    // server: it is kept and counted in the total, but no promotion and no
    // edit acts on it; removing it whole is allowed.
    void aLineBeyondTheBoundIsKeptButNotActedOn()
    {
        PosOrderItem huge(u"A"_s, u"A"_s, 2, 1'000'000, 1);
        huge.menuParentId = u"cat"_s;
        open({promotion(5, Kind::buyXGetYFree, {condition(u"A"_s, 2)})}, {huge, line(u"B"_s, 3, 1)});
        QCOMPARE(engine().items().size(), 2);
        QCOMPARE(engine().total(), 2'000'003.0);
        QVERIFY(loaded(5).notApplicable);
        runTask(engine().applyPromocode(loaded(5)));
        QCOMPARE(shape(engine()), u"1000000 1"_s);

        const PosOrderItem held = engine().items().first();
        QString refused;
        try {
            runTask(engine().clcMinus(held));
        } catch (const HandledException &e) {
            refused = e.code;
        }
        QCOMPARE(refused, u"quantity_invalid"_s);
        QCOMPARE(lineLimitText(refused), u"The quantity must be from 1 to 9999"_s);
        QCOMPARE(shape(engine()), u"1000000 1"_s);
        verifyStored();

        // The other line is edited as ever beside it.
        QCOMPARE(runTask(engine().clcPlus(engine().items().at(1))), 2);
        QCOMPARE(engine().total(), 2'000'006.0);
        runTask(engine().clcDismiss(engine().items().first()));
        QCOMPARE(shape(engine()), u"2"_s);
        verifyStored();
    }

    // A removal that leaves the re-check to its caller still brings the
    // totals up to date before it tells the listeners.
    void aQuietRemovalShowsTheNewTotals()
    {
        open({promotion(7, Kind::discountRateForPromotionalProducts, {condition(u"A"_s, 2)})},
            {line(u"A"_s, 10, 2)});
        QVERIFY(runTask(engine().applyPromocode(loaded(7))));
        settleEngine();
        QCOMPARE(engine().total(), 18.0);
        QList<double> told;
        connect(&engine(), &OrderProvider::changed, this, [&] { told.append(engine().total()); });
        QVERIFY(runTask(engine().removePromocode(loaded(7), true)));
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.last(), 20.0);
        verifyStored();
    }
};

QTEST_MAIN(TestPromotions)
#include "tst_promotions.moc"
