#pragma once

#include "models/helpers/record.h"

namespace quelby {

// One piece of a line's quantity for paying a bill in parts: `quantity` shares
// of 1/`split` of the line's unit.
struct PosOrderItemPart : JsonRecord<PosOrderItemPart>
{
    qint64 quantity = 0;
    qint64 split = 0;

    static const Fields<PosOrderItemPart> &fields()
    {
        static const Fields<PosOrderItemPart> f {
            integer("quantity", &PosOrderItemPart::quantity).required(),
            integer("split", &PosOrderItemPart::split).required(),
        };
        return f;
    }
    bool operator==(const PosOrderItemPart &) const = default;
};

} // namespace quelby
