#pragma once

#include "models/cash_shift_report.h"
#include "models/couriers_report.h"
#include "models/helpers/print_task.h"
#include "models/helpers/print_task_online.h"
#include "models/printer_settings.h"
#include "printer/print_context.h"
#include "printer/printer_transport.h"

#include <QByteArray>
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace quelby {

// The terminal's one printing service: builds each document and sends it
// over the transport of the printer's type. Every entry point does nothing
// for a printer that is switched off; a document that cannot be built fails
// with "print_failed" before any connection is opened; transport failures
// arrive as PrintException ("no_printer_chosen", "connection_failed",
// "print_failed"). Each job may be given a handle through which its caller
// cancels it; nothing is retried.
class PrintReceiptHelper
{
public:
    // The disconnect delay when the terminal has no point-of-sale
    // configuration.
    static constexpr qint64 kDefaultDelayMs = 100;

    struct Transports
    {
        std::unique_ptr<PrinterTransport> network;
        std::unique_ptr<PrinterTransport> utility;
        std::unique_ptr<PrinterTransport> bluetooth;
        std::unique_ptr<PrinterTransport> usb;
        // Raw TCP, the local print service, the system's Bluetooth and the
        // USB stub.
        static Transports system();
    };

    explicit PrintReceiptHelper(Transports transports);
    ~PrintReceiptHelper();
    PrintReceiptHelper(const PrintReceiptHelper &) = delete;
    PrintReceiptHelper &operator=(const PrintReceiptHelper &) = delete;

    // The process-wide instance, made at first use.
    static PrintReceiptHelper &instance();

    // The receipt or proforma invoice of a local task, or with `kitchen` its
    // kitchen ticket.
    QCoro::Task<> printReceiptOffline(PrinterSettings printer, PrintContext context, PrintTask task,
        bool kitchen, std::optional<qint64> delayMs = {}, PrintJobPtr job = {});
    // The kitchen ticket of an online task.
    QCoro::Task<> printReceipt(PrinterSettings printer, PrintContext context, PrintTaskOnline task,
        std::optional<qint64> delayMs = {}, PrintJobPtr job = {});
    QCoro::Task<> printCashShiftReport(PrintContext context, PrinterSettings printer, CashShiftReport report,
        std::optional<qint64> delayMs = {}, PrintJobPtr job = {});
    QCoro::Task<> printCouriersReport(PrintContext context, PrinterSettings printer, CouriersReport report,
        std::optional<qint64> delayMs = {}, PrintJobPtr job = {});
    QCoro::Task<> printTestReceipt(
        PrinterSettings printer, std::optional<qint64> delayMs = {}, PrintJobPtr job = {});
    // The cash-drawer pulse alone.
    QCoro::Task<> openDrawer(
        PrinterSettings printer, std::optional<qint64> delayMs = {}, PrintJobPtr job = {});
    // Closes whatever connection a running job holds.
    QCoro::Task<> disconnect(std::optional<qint64> delayMs = {});
    // The user cancelled the job of `job` (the handle given when it was
    // started): after the delay its connection is closed, and only its.
    QCoro::Task<> cancel(PrintJobPtr job, std::optional<qint64> delayMs = {});
    // The bytes over the transport of the printer's type.
    QCoro::Task<> printBytes(
        PrinterSettings printer, QByteArray bytes, std::optional<qint64> delayMs = {}, PrintJobPtr job = {});

    PrinterTransport &transportFor(PrinterType type);

private:
    // The common road of the documents: nothing for a switched-off printer,
    // else build, then send.
    QCoro::Task<> printDocument(PrinterSettings printer, QString what, std::function<QByteArray()> layout,
        std::optional<qint64> delayMs, PrintJobPtr job);
    // Builds a document; a failure is logged under `what` (alone when `what`
    // is empty) and becomes "print_failed".
    static QByteArray build(const QString &what, const std::function<QByteArray()> &layout);

    Transports _transports;
};

} // namespace quelby
