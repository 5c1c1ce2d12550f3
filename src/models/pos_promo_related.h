#pragma once

#include "models/helpers/record.h"

namespace quelby {

// A link from a promoted line to a line whose presence made the promotion
// apply, naming that line by its server id and its local identity. The keys
// are camelCase on the wire.
struct PosPromoRelated : JsonRecord<PosPromoRelated>
{
    qint64 promoId = 0;
    qint64 orderItemId = 0;
    QString orderItemLocalId; // kept as sent, no zero-UUID mapping

    static const Fields<PosPromoRelated> &fields()
    {
        static const Fields<PosPromoRelated> f {
            integer("promoId", &PosPromoRelated::promoId),
            integer("orderItemId", &PosPromoRelated::orderItemId),
            text("orderItemLocalId", &PosPromoRelated::orderItemLocalId),
        };
        return f;
    }
    bool operator==(const PosPromoRelated &) const = default;
};

} // namespace quelby
