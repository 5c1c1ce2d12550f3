#pragma once

#include "models/helpers/record.h"
#include "models/printer_paper_size.h"

#include <optional>

namespace quelby {

// One receipt printer set up on this device. Device-local: never uploaded,
// and its row survives a re-initialisation of the database.
struct PrinterSettings : PosRecord<PrinterSettings>
{
    static constexpr qint64 kDefaultPort = 9100;

    PrinterSettings() = default;
    explicit PrinterSettings(QList<qint64> stations)
        : stations(std::move(stations))
    { }

    std::optional<qint64> id; // none until first stored
    bool printer = false;
    PrinterType printerType = PrinterType::wifi;
    QString printerBluetoothName;
    QString printerBluetoothAddress;
    qint64 printerBluetoothType = 0;
    PrinterBluetoothOutType printerBluetoothOutType = PrinterBluetoothOutType::ble;
    QString printerWifi;
    qint64 printerWifiPort = kDefaultPort;
    bool isKitchen = false;
    QList<qint64> stations;
    PrinterPaperSize paperSize = PrinterPaperSize::mm80;
    bool openCashBox = false;
    std::optional<JsonObject> details; // a USB printer's vendorId, productId, deviceId

    static const Fields<PrinterSettings> &fields();
    bool operator==(const PrinterSettings &) const = default;
};

} // namespace quelby
