#pragma once

#include "models/helpers/item_id.h"
#include "models/helpers/record.h"
#include "models/pos_order_item_part.h"
#include "models/pos_promo_related.h"
#include "models/pos_tax_data.h"

namespace quelby {

class PosPromotion;

// One line of an order: a product, an option under a product line, or one
// component line of a multi-component product. Stored in `pos_order_item`.
//
// On the wire "promo_related" travels as JSON text while "parts" and
// "tax_data" are arrays; the row holds all three as JSON text.
class PosOrderItem : public PosRecord<PosOrderItem>
{
public:
    PosOrderItem() = default;
    PosOrderItem(QString menuId, QString name, double price, qint64 quantity, qint64 split);

    qint64 id = 0; // the server's id; 0 until the server has seen the line
    QString restaurantId;
    QString localId;
    QString localParentId;
    QString orderId;
    qint64 itemParentId = 0;
    double price = 0;
    QString name; // may hold "[nbsp]" between a product's and a component's name
    qint64 quantity = 0; // in shares of 1/split
    qint64 split = 0;
    QList<PosOrderItemPart> parts;
    double inclusiveTax = 0;
    double exclusiveTax = 0;
    OrderItemStatus status = OrderItemStatus::isNew;
    OrderItemStatusKitchen statusKitchen = OrderItemStatusKitchen::none;
    QString kitchenStartDate;
    QString kitchenEndDate;
    qint64 kitchenFeed = 0; // course
    QList<PosTaxData> taxData;
    double markup = 0;
    double discount = 0;
    double discountPromo = 0;
    QString menuId;
    QString menuSubId;
    QString menuParentId; // not stored
    qint64 promoId = 0;
    double promoBonus = 0;
    QString created;
    QString comment;
    bool printed = false;
    bool sentToPrint = false;
    qint64 grouping = 0; // guest number
    QList<PosPromoRelated> promoRelated;
    QString componentId;
    qint64 weight = 0;

    // Transient: never read or written.
    qint64 index = 0;
    bool isFragment = false;

    static const Fields<PosOrderItem> &fields();
    bool operator==(const PosOrderItem &) const = default;

    // The server and copy form: "promo_related" must be JSON text (or absent,
    // null or empty text).
    static PosOrderItem fromJson(const JsonObject &object);
    JsonObject toJson() const override;

    // --- identity ---
    ItemId getItemId(bool preferLocal = true) const;
    ItemId getItemParentId(bool preferLocal = true) const;
    QString getItemIdName() const;

    // --- arithmetic ---
    // A customer's or group's discount is at most the whole price.
    static constexpr double kMaxDiscountPercent = 100;
    static double calculateSingleTax(double amount, const PosTaxData &tax);
    void calculateTax();
    void calculateDiscount(double percent);
    double calculateDiscountPromoValue(const PosPromotion &promotion, const QString &parentMenuId) const;
    // A null `promotion` means "no promotion".
    void calculateDiscountPromo(const PosPromotion *promotion, const QString &parentMenuId);
    void calculateOptionDiscountPromo(const PosPromotion *promotion);
    // Shares this line's promotion amounts by units with `cut`, a copy of it
    // that takes `cut.quantity` of its units: the copy gets its share, the
    // line keeps the rest, so that both together hold what the line held.
    // Called while this line still has all its units.
    void sharePromotion(PosOrderItem &cut);
    // Without `units`, whole units then the rest; with `units` (an option line,
    // given its parent's quantity), the option's share of each unit.
    void prepareQtyParts();
    void prepareQtyParts(qint64 units);

    // --- kind, name and kitchen status ---
    bool isMulti() const;
    QString getName(bool component = false, bool full = false) const;
    bool isSame(const PosOrderItem &other) const;
    bool isFinal() const;
    bool isKitchenActive() const;
    QString getItemStatusKitchenGroup() const;
    QString getItemStatusKitchenString() const;
};

} // namespace quelby
