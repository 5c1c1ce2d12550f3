/*
 * Builds the USB output's view of a printer from its stored settings, taking the numbers from the
 * optional `details` object.
 */
#include "models/printer_usb_out.h"

#include "models/printer_settings.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
std::optional<qint64> number(const std::optional<JsonObject> &details, const QString &key)
{
    if (!details)
        return std::nullopt;
    // Anything but an integer counts as none, so a stored 0 stays distinct from a missing number.
    const JsonValue v = details->value(key);
    return v.isInteger() ? std::optional<qint64>(v.toInteger()) : std::nullopt;
}
} // namespace

PrinterUSBOut PrinterUSBOut::fromSettings(const PrinterSettings &settings)
{
    PrinterUSBOut out;
    // USB printers share the Bluetooth text fields; `id` stays empty here.
    out.name = settings.printerBluetoothName;
    out.manufacturer = settings.printerBluetoothAddress;
    out.deviceId = number(settings.details, u"deviceId"_s);
    out.vendorId = number(settings.details, u"vendorId"_s);
    out.productId = number(settings.details, u"productId"_s);
    return out;
}

} // namespace quelby
