// The arithmetic of an order line: taxes, manual and promotion discounts,
// quantity parts, display names and kitchen status tests. Money is compared
// to the cent as the line stores it.
#include "models/pos_order_item.h"
#include "models/pos_promotion.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace quelby;
using namespace Qt::StringLiterals;

using Taxes = QList<PosTaxData>;
using Parts = QList<PosOrderItemPart>;
using Conditions = QList<PosPromotionCondition>;

namespace {

// The percent is given in whole percent, 21 for 21 %. Every record gets the same id and name, so
// in the tests only the type and the rate tell taxes apart.
PosTaxData percentTax(TaxType type, double percent)
{
    PosTaxData t;
    t.id = 1;
    t.name = u"tax"_s;
    t.taxType = type;
    t.percent = percent;
    return t;
}

// A part stands for quantity/split of a unit: part(1, 2) is one half, part(2, 1) is two whole
// ones.
PosOrderItemPart part(qint64 quantity, qint64 split)
{
    return PosOrderItemPart {{}, quantity, split};
}

PosPromotionCondition condition(const QString &menuId, double price)
{
    PosPromotionCondition c;
    c.menuId = menuId;
    c.price = price;
    return c;
}

// Sets only the id, name and kind of reward. Tests add the amounts or conditions their kind needs.
PosPromotion promotion(qint64 id, PromotionCustomerReceive receive)
{
    PosPromotion p;
    p.id = id;
    p.name = u"Promo %1"_s.arg(id);
    p.customerReceive = receive;
    return p;
}

// With cashBack set, the computed amount is booked as promoBonus instead of discountPromo; see
// applyPromotionToProductLine.
PosPromotion percentOff(qint64 id, qint64 percent, bool cashBack = false)
{
    PosPromotion p = promotion(id, PromotionCustomerReceive::discountRateForPromotionalProducts);
    p.discountPercentage = percent;
    p.addCashBack = cashBack;
    return p;
}

// The product id "prod" matters: own() in fixedPriceCandidates_data builds conditions that match
// it. Changing one without the other would turn those rows into conditions for another product.
PosOrderItem line(double price, qint64 quantity, qint64 split = 1)
{
    return PosOrderItem(u"prod"_s, u"Dish"_s, price, quantity, split);
}

} // namespace

// The slots follow a line through its amounts: taxes, the customer's discount, promotion amounts,
// then parts, names and kitchen states. Most tests build a line with line(), seed some fields with
// old values, call one method and check both what changed and what stayed. Tables feed the slots
// whose rules have many cases, while sequences of calls on one line have slots of their own.
class TestOrderItemArithmetic : public QObject
{
    Q_OBJECT
private slots:
    void calculateTax_data()
    {
        QTest::addColumn<double>("price");
        // Rows must stream qint64(3), not a plain 3: QtTest checks each value against the type of
        // its column and stops on a mismatch.
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("discountPromo");
        QTest::addColumn<Taxes>("taxes");
        QTest::addColumn<double>("inclusive");
        QTest::addColumn<double>("exclusive");
        // Value added tax is already in the price and is taken out of it: 30.00 × 21 / 121 =
        // 5.2066, stored as 5.21.
        QTest::newRow("VAT 21 contained")
            << 10.0 << qint64(3) << 0.0 << 0.0 << Taxes {percentTax(TaxType::valueAdded, 21)} << 5.21 << 0.0;
        // Sales tax comes on top of the price: 30.00 × 10 % = 3.00 goes to exclusiveTax.
        QTest::newRow("sales tax added")
            << 10.0 << qint64(3) << 0.0 << 0.0 << Taxes {percentTax(TaxType::sales, 10)} << 0.0 << 3.0;
        // Turnover tax counts as contained, but is a plain percentage of the amount, without the
        // division by 100 + rate: 30.00 × 5 % = 1.50.
        QTest::newRow("turnover contained")
            << 10.0 << qint64(3) << 0.0 << 0.0 << Taxes {percentTax(TaxType::turnover, 5)} << 1.5 << 0.0;
        // Each record is taken from the full 30.00, not from what the other leaves: 30 × 10 / 110
        // gives 2.73, 30 × 4 / 104 gives 1.15, together 3.88.
        QTest::newRow("two VAT records")
            << 10.0 << qint64(3) << 0.0 << 0.0
            << Taxes {percentTax(TaxType::valueAdded, 10), percentTax(TaxType::valueAdded, 4)} << 3.88 << 0.0;
        // Each term is 1.04 × 10 / 110 = 0.0945, rounded to 0.09, and two make 0.18. Adding first
        // and rounding once would give 0.19.
        QTest::newRow("VAT terms rounded before adding")
            << 1.04 << qint64(1) << 0.0 << 0.0
            << Taxes {percentTax(TaxType::valueAdded, 10), percentTax(TaxType::valueAdded, 10)} << 0.18
            << 0.0;
        // Each term is 0.104, rounded to 0.10, and two make 0.20. Rounding the sum 0.208 would
        // give 0.21.
        QTest::newRow("sales terms rounded before adding")
            << 1.04 << qint64(1) << 0.0 << 0.0
            << Taxes {percentTax(TaxType::sales, 10), percentTax(TaxType::sales, 10)} << 0.0 << 0.2;
        QTest::newRow("both kinds") << 10.0 << qint64(3) << 0.0 << 0.0
                                    << Taxes {percentTax(TaxType::valueAdded, 21),
                                           percentTax(TaxType::sales, 10)}
                                    << 5.21 << 3.0;
        // Both discounts leave the base first: 30 − 3 − 2 = 25, and 10 % of it is 2.50.
        QTest::newRow("after discounts")
            << 10.0 << qint64(3) << 3.0 << 2.0 << Taxes {percentTax(TaxType::sales, 10)} << 0.0 << 2.5;
        QTest::newRow("price 0") << 0.0 << qint64(3) << 0.0 << 0.0 << Taxes {percentTax(TaxType::sales, 10)}
                                 << 0.0 << 0.0;
        QTest::newRow("no taxes") << 10.0 << qint64(3) << 0.0 << 0.0 << Taxes {} << 0.0 << 0.0;
        // A rate of −100 makes the divisor 100 + rate zero. The tax is then 0, where a plain
        // division would give infinity or NaN.
        QTest::newRow("VAT of -100 has no gross amount")
            << 10.0 << qint64(3) << 0.0 << 0.0 << Taxes {percentTax(TaxType::valueAdded, -100)} << 0.0 << 0.0;
    }
    void calculateTax()
    {
        QFETCH(double, price);
        QFETCH(qint64, quantity);
        QFETCH(double, discount);
        QFETCH(double, discountPromo);
        QFETCH(Taxes, taxes);
        QFETCH(double, inclusive);
        QFETCH(double, exclusive);
        PosOrderItem item = line(price, quantity);
        item.discount = discount;
        item.discountPromo = discountPromo;
        item.taxData = taxes;
        item.inclusiveTax = 99; // stale values are replaced
        item.exclusiveTax = 99;
        item.calculateTax();
        // QCOMPARE on doubles allows only a tiny relative difference, so an unrounded 5.2066 would
        // not pass for 5.21.
        QCOMPARE(item.inclusiveTax, inclusive);
        QCOMPARE(item.exclusiveTax, exclusive);
    }

    // The static helper takes an amount directly, without a line, quantity or discounts. It
    // applies the same three formulas: 3.50 × 21 / 121 = 0.607 gives 0.61, and 3.50 × 5 % = 0.175
    // gives 0.18.
    void calculateSingleTax_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<PosTaxData>("tax");
        QTest::addColumn<double>("expected");
        QTest::newRow("VAT") << 3.5 << percentTax(TaxType::valueAdded, 21) << 0.61;
        QTest::newRow("sales") << 3.5 << percentTax(TaxType::sales, 10) << 0.35;
        QTest::newRow("turnover") << 3.5 << percentTax(TaxType::turnover, 5) << 0.18;
        QTest::newRow("VAT -100") << 3.5 << percentTax(TaxType::valueAdded, -100) << 0.0;
        // 0.35 × 10 % is 0.035, exactly half a cent, which goes up to 0.04.
        QTest::newRow("sales half a cent up") << 0.35 << percentTax(TaxType::sales, 10) << 0.04;
    }
    void calculateSingleTax()
    {
        QFETCH(double, amount);
        QFETCH(PosTaxData, tax);
        QFETCH(double, expected);
        QCOMPARE(PosOrderItem::calculateSingleTax(amount, tax), expected);
    }

    void calculateDiscount_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discountPromo");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("expected");
        // The customer's percentage applies to what the promotion leaves: 8.99 × 10 % = 0.899,
        // stored as 0.90.
        QTest::newRow("after the promotion") << 9.99 << 1.0 << 10.0 << 0.9;
        QTest::newRow("zero clears") << 9.99 << 0.0 << 0.0 << 0.0;
        QTest::newRow("negative clears") << 9.99 << 0.0 << -5.0 << 0.0;
        // Every ordered comparison with NaN is false, so a test such as "percent <= 0" alone would
        // let it through and store NaN as the discount.
        QTest::newRow("not a number clears")
            << 9.99 << 0.0 << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("half") << 7.0 << 0.0 << 50.0 << 3.5;
        // 1.45 × 10 % is 0.145: the half cent goes up although the double
        // product holds 0.14499….
        QTest::newRow("half a cent from an inexact product") << 1.45 << 0.0 << 10.0 << 0.15;
        // 150 % of 20.00 would be 30.00; the discount stops at the line's amount, so the line
        // cannot go below zero.
        QTest::newRow("above the whole price is the whole price") << 20.0 << 0.0 << 150.0 << 20.0;
        // The limit is the amount after the promotion, 20 − 5 = 15, not the full price.
        QTest::newRow("above the whole price after the promotion") << 20.0 << 5.0 << 150.0 << 15.0;
    }
    void calculateDiscount()
    {
        QFETCH(double, price);
        QFETCH(double, discountPromo);
        QFETCH(double, percent);
        QFETCH(double, expected);
        PosOrderItem item = line(price, 1);
        item.discountPromo = discountPromo;
        // An old discount is planted so that the rows expecting 0 show that the method writes 0,
        // not that it leaves the field alone.
        item.discount = 4.44;
        item.inclusiveTax = 1.23;
        item.calculateDiscount(percent);
        QCOMPARE(item.discount, expected);
        QCOMPARE(item.inclusiveTax, 1.23); // taxes are the caller's next step
    }

    // Every price from 0.01 to 30.00 against exact integer arithmetic (cents
    // and hundredths of a percent, halves away from zero): the customer's
    // discount and the added tax of a line, with the rates restaurants use.
    void everyPriceRoundsItsExactAmount()
    {
        // Adding half the denominator before the integer division rounds halves up. For 1.45 at 10
        // %: 145 × 1000 = 145000, plus 5000 is 150000, divided by 10000 gives 15 cents. This holds
        // for the positive amounts used here; negative ones would round differently.
        const auto exact = [](qint64 numerator, qint64 denominator) {
            return (numerator + denominator / 2) / denominator;
        };
        // Rates are in hundredths of a percent so that they stay whole numbers: 250 is 2.5 % and
        // 3333 is 33.33 %.
        const qint64 rates[] = {100, 250, 400, 500, 550, 700, 1000, 1250, 1500, 2000, 2100, 3333, 5000};
        int wrong = 0;
        QString first;
        for (qint64 cents = 1; cents <= 3000; ++cents) {
            // Dividing whole cents gives the double nearest to each price. Adding 0.01 step by
            // step would pile up errors and test other values.
            const double price = double(cents) / 100;
            for (const qint64 rate : rates) {
                for (qint64 quantity = 1; quantity <= 3; ++quantity) {
                    PosOrderItem item = line(price, quantity);
                    item.calculateDiscount(double(rate) / 100);
                    // Both sides are whole cents. llround removes the tiny representation error of
                    // the stored double, while an amount that is a cent off still shows.
                    if (std::llround(item.discount * 100) != exact(cents * quantity * rate, 10000)) {
                        // Every mismatch is counted but only the first is described, so one run
                        // over 3000 × 13 × 4 = 156000 amounts ends in one readable message.
                        if (wrong++ == 0)
                            first = u"discount %1 % of %2 x %3: %4"_s.arg(rate / 100.0)
                                        .arg(price)
                                        .arg(quantity)
                                        .arg(item.discount);
                    }
                }
                // A fresh line keeps the discount calculated above out of the tax base.
                PosOrderItem taxed = line(price, 1);
                taxed.taxData = {percentTax(TaxType::sales, double(rate) / 100)};
                taxed.calculateTax();
                if (std::llround(taxed.exclusiveTax * 100) != exact(cents * rate, 10000)) {
                    if (wrong++ == 0)
                        first = u"sales tax %1 % of %2: %3"_s.arg(rate / 100.0)
                                    .arg(price)
                                    .arg(taxed.exclusiveTax);
                }
            }
        }
        QVERIFY2(wrong == 0, qPrintable(u"%1 amounts a cent off, first: "_s.arg(wrong) + first));
    }

    // The line costs 10.00, has quantity 2 and is looked up with category "cat". The expected
    // value is (10 − fixed price) × 2, so a price of 7 gives 6.00.
    void fixedPriceCandidates_data()
    {
        QTest::addColumn<Conditions>("conditions");
        QTest::addColumn<double>("expected");
        const auto own = [](double p) { return condition(u"prod"_s, p); };
        const auto cat = [](double p) { return condition(u"cat"_s, p); };
        const auto all = [](double p) { return condition(u"all"_s, p); };
        // The product's own condition wins although it is listed last: (10 − 5) × 2 = 10.00.
        // Between product, category and "all", the kind decides, not the position.
        QTest::newRow("product wins") << Conditions {all(8), cat(7), own(5)} << 10.0;
        QTest::newRow("category next") << Conditions {cat(7), all(8)} << 6.0;
        QTest::newRow("all last") << Conditions {all(8)} << 4.0;
        // A price of 0 means no fixed price. Read as a real price, it would give the whole line
        // away, 20.00.
        QTest::newRow("every price 0") << Conditions {own(0), cat(0), all(0)} << 0.0;
        // A category price above the line's price is passed over, and "all" still applies: (10 −
        // 8) × 2 = 4.00.
        QTest::newRow("category above the price") << Conditions {cat(12), all(8)} << 4.0;
        // A product price above the line's price behaves differently from a category one: the
        // search stops there, and the later "cat" and "all" conditions are never considered.
        QTest::newRow("product above the price ends the walk") << Conditions {own(12), cat(7), all(8)} << 0.0;
        // Stopping at the product keeps what was found before it, so here, unlike in the row
        // above, the order of conditions matters: the category's (10 − 7) × 2 = 6.00 remains.
        QTest::newRow("earlier category still counts") << Conditions {cat(7), own(12)} << 6.0;
        // Within one kind the later condition replaces the earlier: (10 − 6) × 2 = 8.00.
        QTest::newRow("later all replaces earlier") << Conditions {all(8), all(6)} << 8.0;
        QTest::newRow("unpriced product is skipped") << Conditions {own(0), cat(7)} << 6.0;
        QTest::newRow("other products ignored") << Conditions {condition(u"other"_s, 1)} << 0.0;
    }
    void fixedPriceCandidates()
    {
        QFETCH(Conditions, conditions);
        QFETCH(double, expected);
        PosPromotion p = promotion(5, PromotionCustomerReceive::fixedPricesForPromotionProducts);
        p.conditions = conditions;
        const PosOrderItem item = line(10, 2);
        // The line is const: the method only returns the value. Storing it is left to
        // calculateDiscountPromo.
        QCOMPARE(item.calculateDiscountPromoValue(p, u"cat"_s), expected);
    }

    void otherPromotionsDiscountEachUnit_data()
    {
        QTest::addColumn<PosPromotion>("promotion");
        QTest::addColumn<double>("expected");
        QTest::newRow("percent") << percentOff(1, 15) << 3.15; // 1.05 a unit
        PosPromotion fixed = promotion(2, PromotionCustomerReceive::fixedDiscountForEachPromotionalProduct);
        fixed.fixedDiscount = 2;
        QTest::newRow("fixed amount") << fixed << 6.0;
        // This kind gives every unit of the line free, 6.99 × 3 = 20.97. The method does not work
        // out how many units were earned.
        QTest::newRow("free units") << promotion(3, PromotionCustomerReceive::buyXGetYFree) << 20.97;
        QTest::newRow("free delivery") << promotion(4, PromotionCustomerReceive::freeDelivery) << 0.0;
        PosPromotion none = promotion(6, PromotionCustomerReceive::freeDelivery);
        // The kind is optional, and a promotion without one is worth 0.
        none.customerReceive.reset();
        QTest::newRow("no reward kind") << none << 0.0;
    }
    void otherPromotionsDiscountEachUnit()
    {
        QFETCH(PosPromotion, promotion);
        QFETCH(double, expected);
        QCOMPARE(line(6.99, 3).calculateDiscountPromoValue(promotion, QString()), expected);
    }

    void applyPromotionToProductLine()
    {
        PosOrderItem item = line(10, 3);
        item.taxData = {percentTax(TaxType::sales, 10)};
        const PosPromotion p = percentOff(7, 10);
        item.calculateDiscountPromo(&p, QString());
        // 10 % of 30.00 gives the 3.00 discount, and the sales tax is then taken from the
        // remaining 27.00: 2.70.
        QCOMPARE(item.promoId, 7);
        QCOMPARE(item.discountPromo, 3.0);
        QCOMPARE(item.promoBonus, 0.0);
        QCOMPARE(item.exclusiveTax, 2.7); // taxes follow the discount

        // A cash-back promotion books a bonus and leaves the discount alone.
        const PosPromotion cashBack = percentOff(8, 20, true);
        // The bonus is 20 % of the full 30.00, not of the 27.00 left after the first promotion.
        // Afterwards promoId names promotion 8 while discountPromo still holds the amount from
        // promotion 7.
        item.calculateDiscountPromo(&cashBack, QString());
        QCOMPARE(item.promoId, 8);
        QCOMPARE(item.promoBonus, 6.0);
        QCOMPARE(item.discountPromo, 3.0);
    }

    void zeroValueOfAnotherPromotionChangesNothing()
    {
        PosOrderItem item = line(10, 3);
        item.taxData = {percentTax(TaxType::sales, 10)};
        item.promoId = 7;
        item.discountPromo = 3;
        item.exclusiveTax = 42; // would be recomputed to 2.70
        const PosPromotion other = percentOff(9, 0);
        // Comparing the whole line with this copy catches a change in any field its equality
        // covers, including promoId, which must stay 7.
        const PosOrderItem before = item;
        item.calculateDiscountPromo(&other, QString());
        QCOMPARE(item, before);
    }

    void zeroValueOfTheSamePromotionClearsItsAmount()
    {
        PosOrderItem item = line(10, 3);
        item.taxData = {percentTax(TaxType::sales, 10)};
        item.promoId = 7;
        item.discountPromo = 3;
        item.promoBonus = 1;
        // The line already carries promotion 7. When that same promotion is now worth 0, its old
        // discount must go, unlike the zero value of another promotion in the test above.
        const PosPromotion same = percentOff(7, 0);
        item.calculateDiscountPromo(&same, QString());
        QCOMPARE(item.promoId, 7);
        QCOMPARE(item.discountPromo, 0.0);
        // Only the amount this promotion would book is cleared. It is not a cash-back promotion,
        // so the bonus stays.
        QCOMPARE(item.promoBonus, 1.0);
        // The taxes are recalculated on the restored amount: 10 % of 30.00 is 3.00.
        QCOMPARE(item.exclusiveTax, 3.0);
    }

    void noPromotionClearsWithoutTaxes()
    {
        PosOrderItem item = line(10, 3);
        item.taxData = {percentTax(TaxType::sales, 10)};
        item.promoId = 7;
        item.discountPromo = 3;
        item.promoBonus = 1;
        item.exclusiveTax = 2.7;
        item.calculateDiscountPromo(nullptr, QString());
        QCOMPARE(item.promoId, 0);
        QCOMPARE(item.discountPromo, 0.0);
        QCOMPARE(item.promoBonus, 0.0);
        // Without a promotion, the id, discount and bonus are cleared but the tax keeps the value
        // of the discounted line. For the full 30.00 it would be 3.00, so a caller that needs it
        // has to run calculateTax afterwards.
        QCOMPARE(item.exclusiveTax, 2.7);
    }

    // An option line has its own method, which takes no category. The three steps run on the same
    // line, so each starts from what the previous one left.
    void optionLinePromotion()
    {
        PosOrderItem option = line(1.5, 2);
        option.taxData = {percentTax(TaxType::sales, 10)};
        const PosPromotion free = promotion(4, PromotionCustomerReceive::buyXGetYFree);
        option.calculateOptionDiscountPromo(&free);
        QCOMPARE(option.promoId, 4);
        QCOMPARE(option.discountPromo, 3.0);
        QCOMPARE(option.exclusiveTax, 0.0); // not recomputed

        const PosPromotion cashBack = percentOff(5, 10, true);
        option.calculateOptionDiscountPromo(&cashBack);
        QCOMPARE(option.promoId, 5);
        // 10 % of 1.50 × 2 is 0.30, booked as a bonus. The 3.00 discount from the earlier
        // promotion remains, as on a product line.
        QCOMPARE(option.promoBonus, 0.3);
        QCOMPARE(option.discountPromo, 3.0);

        option.calculateOptionDiscountPromo(nullptr);
        QCOMPARE(option.promoId, 0);
        QCOMPARE(option.promoBonus, 0.0);
        QCOMPARE(option.discountPromo, 0.0);
    }

    // Without units, quantity/split is cut into single units plus one part for the rest. With
    // units, the quantity of an option is shared evenly over that many product units, and what
    // does not divide is added as a last part.
    void prepareQtyParts_data()
    {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("split");
        QTest::addColumn<qint64>("units"); // 0 or below: without units, unless `withUnits`
        QTest::addColumn<bool>("withUnits");
        QTest::addColumn<Parts>("expected");
        QTest::newRow("whole units") << qint64(4) << qint64(1) << qint64(0) << false
                                     << Parts {part(1, 1), part(1, 1), part(1, 1), part(1, 1)};
        QTest::newRow("halves") << qint64(3) << qint64(2) << qint64(0) << false
                                << Parts {part(1, 1), part(1, 2)};
        // Five halves are 2.5 units: two whole parts and one of 1/2.
        QTest::newRow("five halves") << qint64(5) << qint64(2) << qint64(0) << false
                                     << Parts {part(1, 1), part(1, 1), part(1, 2)};
        QTest::newRow("less than a unit")
            << qint64(1) << qint64(3) << qint64(0) << false << Parts {part(1, 3)};
        QTest::newRow("option per unit")
            << qint64(6) << qint64(1) << qint64(3) << true << Parts {part(2, 1), part(2, 1), part(2, 1)};
        // 7 / 3 gives 2 for each unit with 1 left over. The leftover becomes a fourth part, so the
        // parts still add up to 7.
        QTest::newRow("option with rest") << qint64(7) << qint64(1) << qint64(3) << true
                                          << Parts {part(2, 1), part(2, 1), part(2, 1), part(1, 1)};
        // No division by a zero split or count, and nothing to cut from nothing.
        QTest::newRow("split 0") << qint64(3) << qint64(0) << qint64(0) << false << Parts {};
        QTest::newRow("negative split") << qint64(3) << qint64(-2) << qint64(0) << false << Parts {};
        QTest::newRow("quantity 0") << qint64(0) << qint64(1) << qint64(0) << false << Parts {};
        QTest::newRow("negative quantity") << qint64(-3) << qint64(1) << qint64(0) << false << Parts {};
        // Passing 0 is not the same as leaving the argument out: with units 0 there is nothing to
        // share among and the list is empty, while the call without units cuts the line into
        // single units.
        QTest::newRow("units 0") << qint64(6) << qint64(1) << qint64(0) << true << Parts {};
        QTest::newRow("negative units") << qint64(6) << qint64(1) << qint64(-1) << true << Parts {};
        QTest::newRow("units with split 0") << qint64(6) << qint64(0) << qint64(3) << true << Parts {};
    }
    void prepareQtyParts()
    {
        QFETCH(qint64, quantity);
        QFETCH(qint64, split);
        QFETCH(qint64, units);
        QFETCH(bool, withUnits);
        QFETCH(Parts, expected);
        PosOrderItem item = line(2, quantity, split);
        item.parts = {part(9, 9)}; // replaced, never extended
        // A separate flag chooses the call, since 0 and negative counts are themselves inputs to
        // test and cannot stand for "no units".
        if (withUnits)
            item.prepareQtyParts(units);
        else
            item.prepareQtyParts();
        QCOMPARE(item.parts, expected);
    }

    // The name holds two texts joined by the marker "[nbsp]". On a line with a component id the
    // parts are told apart, product before and component after; on other lines the first marker
    // just becomes a space, and all three forms are equal.
    void getName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("componentId");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("full");
        const QString c = u"e1a2c274-1f5e-11ef-8b1a-0242ac120002"_s;
        QTest::newRow("variant line")
            << u"Pizza[nbsp]Large"_s << QString() << u"Pizza Large"_s << u"Pizza Large"_s << u"Pizza Large"_s;
        QTest::newRow("component line")
            << u"Menu[nbsp]Soup"_s << c << u"Menu"_s << u"Soup"_s << u"Menu Soup"_s;
        // With no marker to split at, the whole name serves as both product and component.
        QTest::newRow("component without marker") << u"Soup"_s << c << u"Soup"_s << u"Soup"_s << u"Soup"_s;
        // Further markers stay in the text as they are.
        QTest::newRow("only the first marker")
            << u"A[nbsp]B[nbsp]C"_s << QString() << u"A B[nbsp]C"_s << u"A B[nbsp]C"_s << u"A B[nbsp]C"_s;
        QTest::newRow("plain") << u"Tea"_s << QString() << u"Tea"_s << u"Tea"_s << u"Tea"_s;
    }
    void getName()
    {
        QFETCH(QString, name);
        QFETCH(QString, componentId);
        QFETCH(QString, product);
        QFETCH(QString, component);
        QFETCH(QString, full);
        PosOrderItem item(u"m"_s, name, 1, 1, 1);
        item.componentId = componentId;
        QCOMPARE(item.getName(), product);
        // The first flag asks for the component's text, the second for the full name, which joins
        // both texts with a space.
        QCOMPARE(item.getName(true), component);
        QCOMPARE(item.getName(false, true), full);
        QCOMPARE(item.isMulti(), !componentId.isEmpty());
    }

    void isSame()
    {
        PosOrderItem a(u"m"_s, u"Tea"_s, 1, 1, 1);
        a.localId = u"f2b3d385-1f5e-11ef-8b1a-0242ac120002"_s;
        PosOrderItem b = a;
        // Quantity plays no part in the comparison: equal local ids are enough when neither line
        // has a component.
        b.quantity = 5;
        QVERIFY(a.isSame(b));
        b.localId = u"03c4e496-1f5f-11ef-8b1a-0242ac120002"_s;
        QVERIFY(!a.isSame(b));

        // Components of one product are the same line whatever their ids.
        a.componentId = u"14d5f5a7-1f5f-11ef-8b1a-0242ac120002"_s;
        b.componentId = a.componentId;
        QVERIFY(a.isSame(b));
        b.componentId = u"25e606b8-1f5f-11ef-8b1a-0242ac120002"_s;
        QVERIFY(!a.isSame(b));
        // Once both lines have component ids, those alone decide: even with equal local ids,
        // different components are different lines.
        b.localId = a.localId;
        QVERIFY(!a.isSame(b));
    }

    // Final and active overlap: active starts at processing and also covers the three final
    // states, so it does not mean "still being prepared".
    void kitchenStatus_data()
    {
        QTest::addColumn<OrderItemStatusKitchen>("status");
        QTest::addColumn<bool>("final");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << OrderItemStatusKitchen::none << false << false << u"0"_s << u"0"_s;
        QTest::newRow("new") << OrderItemStatusKitchen::isNew << false << false << u"1"_s << u"1"_s;
        QTest::newRow("processing") << OrderItemStatusKitchen::processing << false << true << u"2"_s
                                    << u"2"_s;
        QTest::newRow("ready") << OrderItemStatusKitchen::ready << false << true << u"3"_s << u"3"_s;
        QTest::newRow("delivered") << OrderItemStatusKitchen::delivered << true << true << u"4"_s << u"4"_s;
        // The group puts delivered, cancelled and removed together under "4", while the status
        // text keeps delivered as "4" and gives cancelled and removed a shared "5".
        QTest::newRow("cancelled") << OrderItemStatusKitchen::cancelled << true << true << u"4"_s << u"5"_s;
        QTest::newRow("removed") << OrderItemStatusKitchen::removed << true << true << u"4"_s << u"5"_s;
    }
    void kitchenStatus()
    {
        QFETCH(OrderItemStatusKitchen, status);
        // QFETCH finds the column by the variable's name, so it must match the one in addColumn.
        // The word final is special only in class and virtual function declarations and is an
        // ordinary name here.
        QFETCH(bool, final);
        QFETCH(bool, active);
        QFETCH(QString, group);
        QFETCH(QString, text);
        PosOrderItem item(u"m"_s, u"Tea"_s, 1, 1, 1);
        item.statusKitchen = status;
        QCOMPARE(item.isFinal(), final);
        QCOMPARE(item.isKitchenActive(), active);
        QCOMPARE(item.getItemStatusKitchenGroup(), group);
        QCOMPARE(item.getItemStatusKitchenString(), text);
    }
};

QTEST_GUILESS_MAIN(TestOrderItemArithmetic)
#include "tst_order_item_arithmetic.moc"
