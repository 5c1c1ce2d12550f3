#pragma once

#include "models/helpers/item_id.h"
#include "models/helpers/record.h"

namespace quelby {

// Assigns one order line to one person of a bill split by person. Stored in
// `pos_order_split`. The row belongs to the line whose getItemId() equals this
// row's getItemId() and whose `index` equals `itemIndex`.
class PosOrderSplit : public PosRecord<PosOrderSplit>
{
public:
    qint64 id = 0;
    QString restaurantId;
    QString orderId;
    qint64 person = 0;
    QString localId;
    qint64 itemId = 0;
    QString localItemId;
    qint64 itemIndex = 0;
    QString created;
    bool isDeleted = false; // the assignment was withdrawn

    static const Fields<PosOrderSplit> &fields()
    {
        using S = PosOrderSplit;
        static const Fields<S> f {
            integer("id", &S::id),
            text("restaurant_id", &S::restaurantId),
            text("order_id", &S::orderId),
            integer("person", &S::person),
            uuid("local_id", &S::localId),
            integer("item_id", &S::itemId),
            uuid("local_item_id", &S::localItemId),
            integer("item_index", &S::itemIndex),
            date("created", &S::created),
            flag("is_deleted", &S::isDeleted),
        };
        return f;
    }
    bool operator==(const PosOrderSplit &) const = default;

    // The assigned line: its local id when usable, else its server id.
    ItemId getItemId() const { return chooseItemId(localItemId, itemId); }
};

} // namespace quelby
