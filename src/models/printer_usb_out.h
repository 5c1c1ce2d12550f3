#pragma once

#include <QString>

#include <optional>

namespace quelby {

struct PrinterSettings;

// A USB printer as the USB output receives it for one print job.
struct PrinterUSBOut
{
    QString id;
    QString name; // the device's name
    QString manufacturer; // the device's second descriptive text
    std::optional<qint64> deviceId;
    std::optional<qint64> vendorId;
    std::optional<qint64> productId;

    // The USB printer that a configuration names: its two texts and the three
    // numbers of its details (none when missing).
    static PrinterUSBOut fromSettings(const PrinterSettings &settings);

    bool operator==(const PrinterUSBOut &) const = default;
};

} // namespace quelby
