#pragma once

#include "models/printer_settings.h"

#include <QList>
#include <QMap>

#include <optional>

namespace quelby {

// Which of the device's printers print what: kitchen tickets by station, and
// the cash drawer. A printer that is switched off is never chosen.
class PrinterRouting
{
public:
    // Printer id to the stations, of `stationIds` in their order, whose tickets
    // it prints. A station goes to every printer that lists it; a station that
    // no printer lists, or 0 (an item without a station), goes to every kitchen
    // printer, and when there is none to every other printer. Printers that
    // receive nothing are absent.
    static QMap<qint64, QList<qint64>> stationsByPrinter(
        const QList<PrinterSettings> &printers, const QList<qint64> &stationIds);

    // The first switched-on printer that opens the cash drawer; with a number
    // other than 0, only the one with that id.
    static std::optional<PrinterSettings> cashDrawerPrinter(
        const QList<PrinterSettings> &printers, std::optional<qint64> printerNumber);

    // The receipt printers: switched on and not kitchen printers, in their
    // order. Receipts, reports and drawer openings go to them.
    static QList<PrinterSettings> receiptPrinters(const QList<PrinterSettings> &printers);

    PrinterRouting() = delete;
};

} // namespace quelby
