// PosPromotion with its conditions, time windows and reward products: the
// forms, the reads that must fail, the per-unit discount and the hours.
#include "models/pos_promotion.h"

#include <QTest>

#include <optional>

using namespace quelby;
using namespace Qt::StringLiterals;

using Receive = std::optional<PromotionCustomerReceive>;
using Rewards = std::optional<PromotionRewards>;

namespace {

// The keys toJsonDB must yield, 32 in all. rowForm sorts both this list and the row's own keys
// before comparing, so the order here is free, but a column added to or renamed in the model has
// to change here too.
const QStringList kPromotionColumns {u"id"_s, u"restaurant_id"_s, u"name"_s, u"promotion_start_date"_s,
    u"promotion_end_date"_s, u"location_all"_s, u"add_cash_back"_s, u"one_per_order"_s,
    u"automatically_apply"_s, u"condition_type"_s, u"conditions"_s, u"day_mon"_s, u"day_tue"_s, u"day_wed"_s,
    u"day_thu"_s, u"day_fri"_s, u"day_sat"_s, u"day_sun"_s, u"promotion_times"_s, u"participants"_s,
    u"participants_group"_s, u"customer_receive"_s, u"fixed_discount"_s, u"discount_percentage"_s,
    u"reward_addition"_s, u"promotion_options"_s, u"number_of_products"_s, u"rewards"_s, u"reward_value"_s,
    u"condition_take_out"_s, u"condition_delivery"_s, u"exclude_for_promo"_s};

// Yes/no fields, which a row must carry as 64-bit integers and not as bools. rowForm walks this
// list and checks the stored type of each.
const QStringList kFlags {u"location_all"_s, u"add_cash_back"_s, u"one_per_order"_s, u"automatically_apply"_s,
    u"day_mon"_s, u"day_tue"_s, u"day_wed"_s, u"day_thu"_s, u"day_fri"_s, u"day_sat"_s, u"day_sun"_s,
    u"condition_take_out"_s, u"condition_delivery"_s, u"reward_addition"_s};

// The smallest promotion the server may send.
const char kMinimal[] = R"({"id": 4, "restaurant_id": "r1", "name": "Happy hour", "condition_type": 1})";

// Insert replaces a key that is already there, so the helper can override a field of kMinimal
// (condition_type 1 becomes 2) as well as add a new one.
JsonObject minimalWith(const QString &key, const JsonValue &value)
{
    JsonObject o = json::parseObject(QByteArray(kMinimal));
    o.insert(key, value);
    return o;
}

// Sets a value in each group of stored fields, so that one lost or swapped on the way through JSON
// or a row makes the comparison fail. The working fields stay at their defaults, as they are not
// serialised.
PosPromotion fullPromotion()
{
    PosPromotion p;
    p.id = 11;
    p.restaurantId = u"r1"_s;
    p.name = u"Lunch"_s;
    p.promotionStartDate = u"2024-05-01 00:00:00"_s;
    p.promotionEndDate = u"2024-06-01 00:00:00"_s;
    p.locationAll = true;
    p.onePerOrder = true;
    p.addCashBack = true;
    p.automaticallyApply = true;
    // Travels as the number 1, the same code kMinimal carries.
    p.conditionType = PromotionConditionType::and_;
    PosPromotionCondition c;
    c.menuId = u"all"_s;
    c.type = 1;
    c.howMuch = 2;
    c.byHowMuch = 20.5;
    c.price = 7;
    p.conditions = {c};
    // Only some days are set, so that a mix-up between neighbours shows. rowForm relies on Monday
    // being set and Tuesday clear.
    p.dayMon = p.dayWed = p.daySun = true;
    PosPromotionTime t;
    t.hoursStart = u"12:00"_s;
    t.hoursEnd = u"15:30"_s;
    p.promotionTimes = {t};
    p.participants = PromotionParticipants::separateCustomerGroups;
    p.participantsGroup = 3;
    p.customerReceive = PromotionCustomerReceive::rewardsForSpecificProducts;
    p.fixedDiscount = 1.5;
    p.discountPercentage = 15;
    p.rewardAddition = true;
    PosPromotionOption o;
    o.menuId = u"dessert"_s;
    o.menuSubId = u"cream"_s;
    o.extraIngredients = true;
    p.promotionOptions = {o};
    p.numberOfProducts = 1;
    p.rewards = PromotionRewards::fixedBonusGoodsPrice;
    p.rewardValue = 2.5;
    p.conditionTakeOut = true;
    p.conditionDelivery = true;
    // Both forms carry this list as one text, "3,5", not as a JSON array.
    p.excludeForPromo = {3, 5};
    return p;
}

} // namespace

// Qt Test runs each private slot as a test. A slot with a partner ending in _data runs once for
// each row that partner adds, and QFETCH reads the columns by name, so names and types must match
// on both sides.
class TestPosPromotion : public QObject
{
    Q_OBJECT
private slots:
    void jsonRoundTrip()
    {
        const PosPromotion p = fullPromotion();
        const JsonObject json = p.toJson();
        // The same number as in kPromotionColumns: the JSON form and the row form carry equally
        // many fields.
        QCOMPARE(json.size(), 32);
        QCOMPARE(json.value(u"exclude_for_promo"_s), JsonValue(u"3,5"_s));
        QCOMPARE(json.value(u"day_mon"_s), JsonValue(true));
        QCOMPARE(json.value(u"condition_type"_s).toInteger(), 1);
        QCOMPARE(json.value(u"rewards"_s).toInteger(), 3);
        QVERIFY(json.value(u"conditions"_s).isArray());
        // Goes through text instead of passing the object straight back, so the reader is also
        // checked against what serialize really writes.
        QCOMPARE(PosPromotion::fromJson(json::parseObject(json::serialize(json))), p);
    }

    void rowForm()
    {
        const PosPromotion p = fullPromotion();
        const Row row = p.toJsonDB();
        QStringList keys = row.keys();
        QStringList expected = kPromotionColumns;
        keys.sort();
        expected.sort();
        QCOMPARE(keys, expected);
        // The type is checked apart from the value because QVariant equality converts between
        // numeric types, so a bool or a 32-bit int could pass the value comparisons below. The
        // message names the failing column.
        for (const QString &flag : kFlags)
            QVERIFY2(row.value(flag).typeId() == QMetaType::LongLong, qPrintable(flag));
        QCOMPARE(row.value(u"day_tue"_s), QVariant(qint64(0)));
        QCOMPARE(row.value(u"day_mon"_s), QVariant(qint64(1)));
        // A list is stored in its column as compact JSON text. Inside that text extra_ingredients
        // stays a JSON bool; only the option's own row form, tested in optionRow, turns it into 1.
        QCOMPARE(row.value(u"promotion_options"_s).toString(),
            u"[{\"menu_id\":\"dessert\",\"menu_sub_id\":\"cream\",\"extra_ingredients\":true}]"_s);
        QCOMPARE(PosPromotion::fromJsonDB(row), p);
    }

    void absentListsReadEmptyAndStoreEmptyArrays()
    {
        const PosPromotion p = PosPromotion::fromJson(json::parseObject(QByteArray(kMinimal)));
        QVERIFY(p.conditions.isEmpty());
        QVERIFY(p.promotionTimes.isEmpty());
        QVERIFY(p.promotionOptions.isEmpty());
        QVERIFY(!p.participants && !p.customerReceive && !p.rewards);
        QVERIFY(!p.rewardAddition);
        const Row row = p.toJsonDB();
        // An empty list is stored as the text of an empty array, not as an empty string.
        QCOMPARE(row.value(u"conditions"_s), QVariant(u"[]"_s));
        QCOMPARE(row.value(u"promotion_times"_s), QVariant(u"[]"_s));
        QCOMPARE(row.value(u"promotion_options"_s), QVariant(u"[]"_s));
        // This list is comma-separated text rather than JSON, so with no ids it is an empty string
        // and not "[]".
        QCOMPARE(row.value(u"exclude_for_promo"_s), QVariant(QString()));
        // An unset optional is stored as 0, not as a null. The row read back below must turn that
        // 0 into an unset value again.
        QCOMPARE(row.value(u"participants"_s), QVariant(qint64(0)));

        // A list column may also hold empty text in place of "[]". The reader has to take it as an
        // empty list instead of failing on text that is not valid JSON.
        Row emptyText = row;
        emptyText.insert(u"conditions"_s, QString());
        QCOMPARE(PosPromotion::fromJsonDB(emptyText), p);
    }

    void workingFieldsStartClear()
    {
        // The condition carries all five of its keys, because a condition lacking one such as
        // price makes the whole read fail.
        PosPromotion p = PosPromotion::fromJson(minimalWith(u"conditions"_s,
            JsonArray {json::parseObject(
                R"({"menu_id": "all", "type": 0, "how_much": 2, "by_how_much": 0, "price": 0})")}));
        QVERIFY(!p.notApplicable && !p.unavailable && !p.outsideHours);
        QCOMPARE(p.fitCount + p.qtyToGive + p.rewardQty, 0);
        const PosPromotionCondition &c = p.conditions.first();
        QCOMPARE(c.qtyToApply + c.qtyApplied + c.qtyFits, 0);
        // The JSON holds the integer 0; a field of type double accepts it.
        QCOMPARE(c.byHowMuch, 0.0);

        // Never serialised.
        p.notApplicable = true;
        p.fitCount = 3;
        p.conditions.first().qtyFits = 2;
        QVERIFY(!p.toJson().contains(u"fitCount"_s));
        // The five are menu_id, type, how_much, by_how_much and price. Setting qtyFits must not
        // add a sixth.
        QCOMPARE(p.conditions.first().toJson().size(), 5);
    }

    void fieldReading_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<JsonValue>("value");
        QTest::addColumn<QString>("writtenBack"); // serialised value after a round trip
        // A year-one timestamp counts as no date: it is read as empty text and written back that
        // way.
        QTest::newRow("zero start date")
            << u"promotion_start_date"_s << JsonValue(u"0001-01-01 00:00:00"_s) << u"\"\""_s;
        // An unknown code here is read as unset and written as 0. That is milder than
        // condition_type, where an unknown code makes the read fail.
        QTest::newRow("unknown participants") << u"participants"_s << JsonValue(9) << u"0"_s;
        QTest::newRow("null customer_receive") << u"customer_receive"_s << JsonValue(nullptr) << u"0"_s;
        // The text splits into "3", "", "x" and "5". The empty piece and the one that is no number
        // are dropped, and the rest keep their order.
        QTest::newRow("ids with junk") << u"exclude_for_promo"_s << JsonValue(u"3,,x,5"_s) << u"\"3,5\""_s;
        // An integer is accepted for a double field, but it is written back with a decimal part.
        QTest::newRow("integer fixed_discount") << u"fixed_discount"_s << JsonValue(2) << u"2.0"_s;
        // The number 1 is accepted for true, while 2 in the next row gives false, so this is not a
        // test for non-zero.
        QTest::newRow("reward_addition 1") << u"reward_addition"_s << JsonValue(1) << u"true"_s;
        QTest::newRow("reward_addition 2") << u"reward_addition"_s << JsonValue(2) << u"false"_s;
    }
    void fieldReading()
    {
        QFETCH(QString, key);
        QFETCH(JsonValue, value);
        QFETCH(QString, writtenBack);
        const PosPromotion p = PosPromotion::fromJson(minimalWith(key, value));
        // Comparing the serialised text keeps 2 and 2.0 apart, and it is why the expected strings
        // carry their own quotes.
        QCOMPARE(QString::fromUtf8(json::serialize(p.toJson().value(key))), writtenBack);
        QCOMPARE(PosPromotion::fromJsonDB(p.toJsonDB()), p);
    }

    void badPromotionsFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<JsonValue>("value");
        // A default JsonValue is undefined. The test takes it as the sign to remove the key
        // altogether.
        QTest::newRow("id missing") << u"id"_s << JsonValue();
        QTest::newRow("name missing") << u"name"_s << JsonValue();
        // Null does not stand in for a required text, whereas customer_receive accepts null as
        // unset.
        QTest::newRow("restaurant null") << u"restaurant_id"_s << JsonValue(nullptr);
        QTest::newRow("condition type unknown") << u"condition_type"_s << JsonValue(2);
        QTest::newRow("condition type missing") << u"condition_type"_s << JsonValue();
        // The percentage is an integer field, so 12.5 is refused rather than rounded or cut.
        QTest::newRow("fractional percentage") << u"discount_percentage"_s << JsonValue(12.5);
        QTest::newRow("participants as text") << u"participants"_s << JsonValue(u"1"_s);
        // One bad element in a list rejects the whole promotion; it is not skipped. The next two
        // rows check the same for options and times.
        QTest::newRow("condition without price")
            << u"conditions"_s
            << JsonValue(JsonArray {
                   json::parseObject(R"({"menu_id": "all", "type": 0, "how_much": 2, "by_how_much": 0})")});
        QTest::newRow("option without menu")
            << u"promotion_options"_s << JsonValue(JsonArray {json::parseObject(R"({"menu_sub_id": "x"})")});
        QTest::newRow("time as number")
            << u"promotion_times"_s << JsonValue(JsonArray {json::parseObject(R"({"hours_start": 9})")});
    }
    void badPromotionsFail()
    {
        QFETCH(QString, key);
        QFETCH(JsonValue, value);
        JsonObject o = minimalWith(key, value);
        // kMinimal already holds id, name and condition_type, so the key has to be taken out for
        // the "missing" cases to test real absence.
        if (value.isUndefined())
            o.remove(key);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosPromotion::fromJson(o));
    }

    void optionRow()
    {
        PosPromotionOption o;
        o.menuId = u"m"_s;
        o.extraIngredients = true;
        const Row row = o.toJsonDB();
        QCOMPARE(row.value(u"extra_ingredients"_s), QVariant(qint64(1)));
        // The sub id was never set, and it is stored as empty text.
        QCOMPARE(row.value(u"menu_sub_id"_s), QVariant(QString()));
        QCOMPARE(PosPromotionOption::fromJsonDB(row), o);
    }

    // The expected figure is the money taken off one unit. It never exceeds the price and never
    // falls below zero in these rows, and fractions are rounded to two decimals.
    void calcDiscount_data()
    {
        QTest::addColumn<Receive>("receive");
        QTest::addColumn<Rewards>("rewards");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        using R = PromotionCustomerReceive;
        using W = PromotionRewards;
        // fixed_discount 3, discount_percentage 15, reward_value 2.
        QTest::newRow("fixed discount below price")
            << Receive(R::fixedDiscountForEachPromotionalProduct) << Rewards() << 10.0 << 0.0 << 3.0;
        // The discount of 3 is capped at the price of 2.5, so the unit cannot cost less than
        // nothing.
        QTest::newRow("fixed discount above price")
            << Receive(R::fixedDiscountForEachPromotionalProduct) << Rewards() << 2.5 << 0.0 << 2.5;
        QTest::newRow("rate") << Receive(R::discountRateForPromotionalProducts) << Rewards() << 10.0 << 0.0
                              << 1.5;
        // 15 percent of 6.99 is 1.0485, rounded to 1.05.
        QTest::newRow("rate rounded")
            << Receive(R::discountRateForPromotionalProducts) << Rewards() << 6.99 << 0.0 << 1.05;
        // The value argument is the promotional price here. At 10 it lies above the price of 8,
        // and the result stays at 0 instead of raising the price by 2.
        QTest::newRow("fixed price below")
            << Receive(R::fixedPricesForPromotionProducts) << Rewards() << 8.0 << 10.0 << 0.0;
        QTest::newRow("fixed price above")
            << Receive(R::fixedPricesForPromotionProducts) << Rewards() << 10.0 << 8.0 << 2.0;
        // A value of 0 means a promotional price of zero, so the full 10 comes off.
        QTest::newRow("fixed price without value")
            << Receive(R::fixedPricesForPromotionProducts) << Rewards() << 10.0 << 0.0 << 10.0;
        QTest::newRow("free unit") << Receive(R::buyXGetYFree) << Rewards() << 4.2 << 0.0 << 4.2;
        QTest::newRow("free delivery") << Receive(R::freeDelivery) << Rewards() << 4.2 << 0.0 << 0.0;
        QTest::newRow("no kind") << Receive() << Rewards() << 4.2 << 0.0 << 0.0;
        // For bonus products reward_value takes the place of the other amounts: 2 percent of 3.33,
        // not 15.
        QTest::newRow("bonus rate") << Receive(R::rewardsForSpecificProducts)
                                    << Rewards(W::discountRateForBonusProducts) << 3.33 << 0.0
                                    << 0.07; // 0.0666
        QTest::newRow("bonus fixed discount")
            << Receive(R::rewardsForSpecificProducts) << Rewards(W::fixedDiscountForBonusProducts) << 1.5
            << 0.0 << 1.5;
        // reward_value is now the price to pay, so 5 minus 2 leaves 3 off. The value argument is 0
        // and plays no part.
        QTest::newRow("bonus fixed price") << Receive(R::rewardsForSpecificProducts)
                                           << Rewards(W::fixedBonusGoodsPrice) << 5.0 << 0.0 << 3.0;
        QTest::newRow("bonus fixed price above") << Receive(R::rewardsForSpecificProducts)
                                                 << Rewards(W::fixedBonusGoodsPrice) << 1.0 << 0.0 << 0.0;
        QTest::newRow("bonus without reward kind")
            << Receive(R::rewardsForSpecificProducts) << Rewards() << 5.0 << 0.0 << 0.0;
    }
    void calcDiscount()
    {
        QFETCH(Receive, receive);
        QFETCH(Rewards, rewards);
        QFETCH(double, price);
        QFETCH(double, value);
        QFETCH(double, expected);
        PosPromotion p;
        p.customerReceive = receive;
        p.rewards = rewards;
        // All three amounts are set for each row, so a kind that reads the wrong field gives a
        // wrong figure: at a price of 10 the fixed kind must give 3 and the rate 1.5.
        p.fixedDiscount = 3;
        p.discountPercentage = 15;
        p.rewardValue = 2;
        // QCOMPARE allows doubles a small relative error, which covers 1.05 and the like. Where
        // 0.0 is expected, the result must be exactly zero.
        QCOMPARE(p.calcDiscount(price, value), expected);
    }

    // Each part between colons is padded with zeros to at least two digits. A longer part is kept
    // whole, and empty text stays empty instead of turning into "00".
    void normalize_data()
    {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short parts") << u"9:5"_s << u"09:05"_s;
        QTest::newRow("zero minutes") << u"7:0"_s << u"07:00"_s;
        QTest::newRow("seconds") << u"18:30:0"_s << u"18:30:00"_s;
        QTest::newRow("already padded") << u"12:45"_s << u"12:45"_s;
        QTest::newRow("long part unchanged") << u"123:4"_s << u"123:04"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void normalize()
    {
        QFETCH(QString, hours);
        QFETCH(QString, expected);
        PosPromotionTime t;
        // Both ends get the same input, so a normalize that handled just one of them would fail.
        t.hoursStart = hours;
        t.hoursEnd = hours;
        t.normalize();
        QCOMPARE(t.hoursStart, expected);
        QCOMPARE(t.hoursEnd, expected);
    }
};

// Runs the tests without a GUI. The moc include below is needed because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPosPromotion)
#include "tst_pos_promotion.moc"
