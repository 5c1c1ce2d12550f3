/*
 * Describes a printer's configuration as one field table, from which the shared record code reads
 * and writes it. The paper size is the one entry with its own conversion, because it is kept as a
 * numeric code rather than through the stock enumeration field.
 */
#include "models/printer_settings.h"

#include "models/helpers/optional_fields.h"

using namespace Qt::StringLiterals;

namespace quelby {

const Fields<PrinterSettings> &PrinterSettings::fields()
{
    // Built once, then returned by reference on every call. A setting without an entry here would
    // be neither read nor written. Of these entries `stations` alone is required.
    static const Fields<PrinterSettings> f {
        optionalInteger("id", &PrinterSettings::id),
        flag("printer", &PrinterSettings::printer),
        enumeration("printer_type", &PrinterSettings::printerType),
        text("printer_bluetooth_name", &PrinterSettings::printerBluetoothName),
        text("printer_bluetooth_address", &PrinterSettings::printerBluetoothAddress),
        integer("printer_bluetooth_type", &PrinterSettings::printerBluetoothType),
        enumeration("printer_bluetooth_out_type", &PrinterSettings::printerBluetoothOutType),
        text("printer_wifi", &PrinterSettings::printerWifi),
        integer("printer_wifi_port", &PrinterSettings::printerWifiPort),
        flag("is_kitchen", &PrinterSettings::isKitchen),
        intList("stations", &PrinterSettings::stations).required(),
        custom<PrinterSettings, PrinterPaperSize>(
            "paper_size", &PrinterSettings::paperSize,
            [](const JsonValue &v, const QString &k) {
                // Unknown codes do not survive a round trip: 7 is read as 80 mm and written back
                // as 2.
                return PrinterPaperSizeConverter::fromJson(json::toInteger(v, k));
            },
            [](const PrinterPaperSize &size) { return JsonValue(PrinterPaperSizeConverter::toJson(size)); }),
        flag("open_cash_box", &PrinterSettings::openCashBox),
        optionalJsonObject("details", &PrinterSettings::details, u""_s),
    };
    return f;
}

} // namespace quelby
