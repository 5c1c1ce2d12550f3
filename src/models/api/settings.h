#pragma once

#include "models/helpers/record.h"

namespace quelby {

// The restaurant setting switched from the online functions menu.
struct Settings : JsonRecord<Settings>
{
    QString id; // restaurant id
    bool enableCardPayment = false;

    static const Fields<Settings> &fields();
    bool operator==(const Settings &) const = default;
};

} // namespace quelby
