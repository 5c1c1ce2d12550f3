/*
 * Maps an order line to and from JSON and its database row, and works out its promotion, discount,
 * tax and payable parts. The amounts are kept on the line and build on each other:
 * calculateDiscount() takes its percentage after discountPromo, and calculateTax() taxes what is
 * left after both. So the promotion is set first, then the percentage discount, then the tax, and
 * changing an earlier amount calls for the later steps again. The naming and kitchen status
 * methods only read the line.
 */
#include "models/pos_order_item.h"

#include "models/helpers/round_double.h"
#include "models/pos_promotion.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kNameMarker = u"[nbsp]"_s;
const QString kAllProducts = u"all"_s;

// The tax on an amount under one tax record, unrounded. A value-added rate of
// -100 % or below has no gross amount to be contained in, so it yields no tax
// rather than a division by zero.
double taxAmount(double amount, const PosTaxData &tax)
{
    const double rate = tax.percent / 100;
    switch (tax.taxType) {
    // Both are a plain share of the amount. They differ in calculateTax(), which adds sales tax on
    // top and counts turnover tax as contained in the price.
    case TaxType::sales:
    case TaxType::turnover:
        return amount * rate;
    case TaxType::valueAdded:
        if (1 + rate <= 0)
            return 0;
        // Extracts the tax from an amount that already holds it: 121 at 21 % gives 121 * (1 - 1 /
        // 1.21) = 21.
        return amount * (1 - 1 / (1 + rate));
    }
    return 0;
}

QString replaceFirstMarker(QString name)
{
    const qsizetype at = name.indexOf(kNameMarker);
    if (at >= 0)
        name.replace(at, kNameMarker.size(), u' ');
    return name;
}

} // namespace

PosOrderItem::PosOrderItem(QString menuId_, QString name_, double price_, qint64 quantity_, qint64 split_)
    : price(price_)
    , name(std::move(name_))
    , quantity(quantity_)
    , split(split_)
    , menuId(std::move(menuId_))
{ }

const Fields<PosOrderItem> &PosOrderItem::fields()
{
    using I = PosOrderItem;
    // Built once, on the first call. A member without an entry, such as index or isFragment, takes
    // no part in reading or writing.
    static const Fields<I> f {
        integer("id", &I::id),
        text("restaurant_id", &I::restaurantId),
        uuid("local_id", &I::localId),
        uuid("local_parent_id", &I::localParentId),
        text("order_id", &I::orderId),
        integer("item_parent_id", &I::itemParentId),
        real("price", &I::price),
        text("name", &I::name),
        integer("quantity", &I::quantity),
        integer("split", &I::split),
        list("parts", &I::parts).writtenAsText([](const I &i) {
            return PosOrderItemPart::listText(i.parts);
        }),
        real("inclusive_tax", &I::inclusiveTax),
        real("exclusive_tax", &I::exclusiveTax),
        enumeration("status", &I::status),
        enumeration("status_kitchen", &I::statusKitchen),
        date("kitchen_start_date", &I::kitchenStartDate),
        date("kitchen_end_date", &I::kitchenEndDate),
        integer("kitchen_feed", &I::kitchenFeed),
        list("tax_data", &I::taxData),
        real("markup", &I::markup),
        real("discount", &I::discount),
        real("discount_promo", &I::discountPromo),
        text("menu_id", &I::menuId).required(),
        uuid("menu_sub_id", &I::menuSubId),
        uuid("menu_parent_id", &I::menuParentId).noColumn(),
        integer("promo_id", &I::promoId),
        real("promo_bonus", &I::promoBonus),
        date("created", &I::created),
        text("comment", &I::comment),
        flag("printed", &I::printed),
        flag("sent_to_print", &I::sentToPrint),
        integer("grouping", &I::grouping),
        list("promo_related", &I::promoRelated),
        uuid("component_id", &I::componentId),
        integer("weight", &I::weight),
    };
    return f;
}

// Unpacks the text of "promo_related" into an array before the field table reads the object.
// Absent, null and empty text become an empty array first, because empty text is not valid JSON.
// The work is done on a copy, so the caller's object stays as it was.
PosOrderItem PosOrderItem::fromJson(const JsonObject &object)
{
    static const QString key = u"promo_related"_s;
    JsonObject copy = object;
    const JsonValue related = object.value(key);
    if (!json::isNullish(related) && !(related.isString() && related.toString().isEmpty())) {
        const QString text = json::toText(related, key);
        const JsonValue decoded = json::parse(text.toUtf8());
        copy.insert(key, json::toArray(decoded, key));
    } else {
        copy.insert(key, JsonArray());
    }
    return readJson<PosOrderItem>(copy);
}

// Packs the "promo_related" value back into text, the form fromJson() expects, so the output can
// be read back by it.
JsonObject PosOrderItem::toJson() const
{
    JsonObject out = writeJson(*this);
    out.insert(u"promo_related"_s, QString::fromUtf8(json::serialize(out.value(u"promo_related"_s))));
    return out;
}

// --- identity ---------------------------------------------------------------

ItemId PosOrderItem::getItemId(bool preferLocal) const
{
    return chooseItemId(localId, id, preferLocal);
}

// Makes the same choice for the parent's pair of ids. To match an option with its product line,
// compare this with the parent's getItemId() using the same preferLocal.
ItemId PosOrderItem::getItemParentId(bool preferLocal) const
{
    return chooseItemId(localParentId, itemParentId, preferLocal);
}

QString PosOrderItem::getItemIdName() const
{
    return itemIdColumn(localId);
}

// --- arithmetic -------------------------------------------------------------

double PosOrderItem::calculateSingleTax(double amount, const PosTaxData &tax)
{
    return roundDouble(taxAmount(amount, tax));
}

void PosOrderItem::calculateTax()
{
    inclusiveTax = 0;
    exclusiveTax = 0;
    if (taxData.isEmpty() || price == 0)
        return;
    const double base = roundDouble(price * double(quantity) - discount - discountPromo);
    // Each tax is taken on the same base, so taxes do not compound: sales taxes of 10 % and 5 % on
    // 100 give 15, not 15.5.
    for (const PosTaxData &tax : std::as_const(taxData)) {
        if (tax.taxType == TaxType::sales)
            exclusiveTax += roundDouble(taxAmount(base, tax));
        else
            inclusiveTax += roundDouble(taxAmount(base, tax));
    }
    // Adding rounded values can still leave a binary fraction error, so the sums are rounded
    // again.
    exclusiveTax = roundDouble(exclusiveTax);
    inclusiveTax = roundDouble(inclusiveTax);
}

// Replaces the discount with a percentage of the price left after the promotion: price 10,
// quantity 3, discountPromo 5 and 10 % give (30 - 5) * 0.1 = 2.5. The tax is not updated here.
void PosOrderItem::calculateDiscount(double percent)
{
    // NaN fails the comparison and clears the discount too; above 100 % the
    // discount would pay the guest.
    if (percent > 0)
        discount = roundDouble(
            (price * double(quantity) - discountPromo) * std::min(percent, kMaxDiscountPercent) / 100);
    else
        discount = 0;
}

double PosOrderItem::calculateDiscountPromoValue(
    const PosPromotion &promotion, const QString &parentMenuId) const
{
    const auto forUnits
        = [this](double unitDiscount) { return roundDouble(unitDiscount * double(quantity)); };

    if (promotion.customerReceive != PromotionCustomerReceive::fixedPricesForPromotionProducts)
        return forUnits(promotion.calcDiscount(price));

    // A fixed product price wins over a fixed category price, which wins over
    // a fixed price for every product.
    double own = 0;
    double parent = 0;
    double all = 0;
    for (const PosPromotionCondition &condition : promotion.conditions) {
        const bool priced = condition.price > 0;
        const auto value = [&] { return forUnits(promotion.calcDiscount(price, condition.price)); };
        if (priced && condition.menuId == menuId) {
            own = value();
            // Nothing ranks above the product's own price, so the search can stop. The two lower
            // ranks keep looping, since a better match may follow.
            break;
        }
        if (priced && condition.menuId == parentMenuId)
            parent = value();
        else if (priced && condition.menuId == kAllProducts)
            all = value();
    }
    for (double candidate : {own, parent, all}) {
        if (candidate > 0)
            return candidate;
    }
    return 0;
}

// Applies a promotion to a product line, as cash back or as a discount. One that yields nothing
// clears its amount only if the line already carries that promotion: with promoId 7, a worthless
// promotion 9 changes nothing, while a worthless 7 sets its amount to 0. A null promotion clears
// everything and returns before the tax is recomputed, which is then up to the caller.
void PosOrderItem::calculateDiscountPromo(const PosPromotion *promotion, const QString &parentMenuId)
{
    if (!promotion) {
        promoId = 0;
        promoBonus = 0;
        discountPromo = 0;
        return;
    }
    double &target = promotion->addCashBack ? promoBonus : discountPromo;
    const double value = calculateDiscountPromoValue(*promotion, parentMenuId);
    if (value > 0) {
        promoId = promotion->id;
        target = value;
    } else {
        if (promoId != promotion->id)
            return;
        target = 0;
    }
    calculateTax();
}

// Unlike calculateDiscountPromo(), this records the promotion even when its value is 0, ignores
// fixed prices per condition and leaves the tax to the caller.
void PosOrderItem::calculateOptionDiscountPromo(const PosPromotion *promotion)
{
    if (!promotion) {
        promoId = 0;
        promoBonus = 0;
        discountPromo = 0;
        return;
    }
    promoId = promotion->id;
    const double value = roundDouble(promotion->calcDiscount(price) * double(quantity));
    if (promotion->addCashBack)
        promoBonus = value;
    else
        discountPromo = value;
}

void PosOrderItem::sharePromotion(PosOrderItem &cut)
{
    // A line without units gives the copy a share of 0 and keeps its full amounts.
    const double part = quantity > 0 ? double(cut.quantity) / double(quantity) : 0;
    cut.discountPromo = roundDouble(discountPromo * part);
    cut.promoBonus = roundDouble(promoBonus * part);
    // The rest is found by subtraction, not by a second multiplication, so rounding cannot lose or
    // add money. With 10 on 4 units and 1 cut off, the copy gets 2.5 and the line keeps 7.5.
    discountPromo = roundDouble(discountPromo - cut.discountPromo);
    promoBonus = roundDouble(promoBonus - cut.promoBonus);
}

// Quantity 7 with split 2 is three and a half units: three parts of 1/1, then one of 1/2.
void PosOrderItem::prepareQtyParts()
{
    parts.clear();
    // Nothing to cut for an empty quantity, and no unit without a positive split.
    if (quantity <= 0 || split <= 0)
        return;
    const qint64 whole = quantity / split;
    parts.reserve(whole + 1);
    parts.resize(whole, PosOrderItemPart {{}, 1, 1});
    const qint64 rest = quantity - whole * split;
    if (rest > 0)
        parts.append(PosOrderItemPart {{}, rest, split});
}

void PosOrderItem::prepareQtyParts(qint64 units)
{
    parts.clear();
    if (quantity <= 0 || split <= 0 || units <= 0)
        return;
    // Integer division gives each unit of the parent an equal share, and the remainder becomes one
    // more part. With split 1, quantity 5 over 2 units gives parts of 2, 2 and 1.
    const qint64 each = quantity / units;
    parts.reserve(units + 1);
    parts.resize(units, PosOrderItemPart {{}, each, 1});
    const qint64 rest = quantity - each * units * split;
    if (rest > 0)
        parts.append(PosOrderItemPart {{}, rest, split});
}

// --- kind, name and kitchen status -------------------------------------------

bool PosOrderItem::isMulti() const
{
    return !componentId.isEmpty();
}

QString PosOrderItem::getName(bool component, bool full) const
{
    if (!isMulti() || full)
        return replaceFirstMarker(name);
    // A name without the marker splits into one piece, even when empty, so first() and last() are
    // valid and both give the whole name.
    const QStringList pieces = name.split(kNameMarker);
    return component ? pieces.last() : pieces.first();
}

// This line's kind picks the comparison. A component line never equals a line without a component,
// whose componentId is empty.
bool PosOrderItem::isSame(const PosOrderItem &other) const
{
    if (!isMulti())
        return getItemId() == other.getItemId();
    return componentId == other.componentId;
}

bool PosOrderItem::isFinal() const
{
    switch (statusKitchen) {
    case OrderItemStatusKitchen::delivered:
    case OrderItemStatusKitchen::cancelled:
    case OrderItemStatusKitchen::removed:
        return true;
    default:
        return false;
    }
}

// Final lines count as active too; what stays out is a line the kitchen has not begun, such as one
// with status none.
bool PosOrderItem::isKitchenActive() const
{
    return isFinal() || statusKitchen == OrderItemStatusKitchen::processing
        || statusKitchen == OrderItemStatusKitchen::ready;
}

// Puts cancelled and removed lines in the group of delivered ones, so the three final statuses
// share one code.
QString PosOrderItem::getItemStatusKitchenGroup() const
{
    if (statusKitchen == OrderItemStatusKitchen::cancelled
        || statusKitchen == OrderItemStatusKitchen::removed)
        return QString::number(enumCode(OrderItemStatusKitchen::delivered));
    return QString::number(enumCode(statusKitchen));
}

// Here removed is reported as cancelled, and delivered keeps its own code, unlike in the group
// above.
QString PosOrderItem::getItemStatusKitchenString() const
{
    if (statusKitchen == OrderItemStatusKitchen::cancelled
        || statusKitchen == OrderItemStatusKitchen::removed)
        return QString::number(enumCode(OrderItemStatusKitchen::cancelled));
    return QString::number(enumCode(statusKitchen));
}

} // namespace quelby
