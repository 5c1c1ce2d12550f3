#pragma once

#include <QString>

namespace quelby {

// What the machine's network set-up tells the printer settings.
class NetworkInfo
{
public:
    virtual ~NetworkInfo() = default;
    // The machine's IPv4 address on the local network (dotted text), empty
    // when it has none.
    virtual QString wifiAddress() const = 0;
};

} // namespace quelby
