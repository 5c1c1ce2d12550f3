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

    // The JSON text of a list of parts, the same the JSON writer gives for
    // their values ("[{"quantity":1,"split":1},...]"), written straight from
    // them: a line holds a part for each unit, so the text is as long as its
    // units are many, but each part costs the copy of its few characters.
    static QString listText(const QList<PosOrderItemPart> &parts);
};

} // namespace quelby
