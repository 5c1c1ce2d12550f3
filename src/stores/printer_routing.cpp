/*
 * Picks printers by filtering the given list in its own order, with no state kept between calls.
 * Station routing tries its rules from narrow to broad and stops at the first that finds a
 * printer; the other two methods are single passes.
 */
#include "stores/printer_routing.h"

namespace quelby {

QMap<qint64, QList<qint64>> PrinterRouting::stationsByPrinter(
    const QList<PrinterSettings> &printers, const QList<qint64> &stationIds)
{
    QMap<qint64, QList<qint64>> routes;
    // Gives the station to every switched-on printer that passes `accepts`;
    // whether any did.
    const auto give = [&](qint64 station, const auto &accepts) {
        bool taken = false;
        for (const PrinterSettings &printer : printers) {
            if (printer.printer && accepts(printer)) {
                // Printers without an id share key 0, so their stations gather in one list.
                routes[printer.id.value_or(0)].append(station);
                taken = true;
            }
        }
        return taken;
    };

    for (const qint64 station : stationIds) {
        // With kitchen printers 1 (lists station 5) and 2 (lists none), stations 5 and 0 give 1:
        // [5, 0] and 2: [0].
        if (station > 0
            && give(station, [station](const PrinterSettings &p) { return p.stations.contains(station); }))
            continue;
        if (give(station, [](const PrinterSettings &p) { return p.isKitchen; }))
            continue;
        give(station, [](const PrinterSettings &p) { return !p.isKitchen; });
    }
    return routes;
}

std::optional<PrinterSettings> PrinterRouting::cashDrawerPrinter(
    const QList<PrinterSettings> &printers, std::optional<qint64> printerNumber)
{
    const bool anyPrinter = !printerNumber || *printerNumber == 0;
    for (const PrinterSettings &printer : printers) {
        // A printer without an id never equals a requested number.
        if (printer.printer && printer.openCashBox && (anyPrinter || printer.id == printerNumber))
            return printer;
    }
    return std::nullopt;
}

QList<PrinterSettings> PrinterRouting::receiptPrinters(const QList<PrinterSettings> &printers)
{
    QList<PrinterSettings> receipts;
    for (const PrinterSettings &printer : printers) {
        if (printer.printer && !printer.isKitchen)
            receipts.append(printer);
    }
    return receipts;
}

} // namespace quelby
