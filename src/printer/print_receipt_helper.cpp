/*
 * Turns a print request into bytes and hands them to one of four transports chosen by the
 * printer's type. The receipt, ticket and report entry points pass a layout callback to
 * printDocument, which runs it through build and sends the result with printBytes. The cash drawer
 * pulse makes its own few bytes and joins that path at printBytes. The only state held here is the
 * set of transports; what belongs to a single job travels in its PrintJobPtr handle, which is also
 * what cancel works on.
 */
#include "printer/print_receipt_helper.h"

#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "printer/bluetooth_printer.h"
#include "printer/esc_pos_generator.h"
#include "printer/kitchen_layout.h"
#include "printer/network_printer.h"
#include "printer/print_service_printer.h"
#include "printer/receipt_layout.h"
#include "printer/report_layout.h"
#include "printer/usb_printer.h"

#include <QCoroTimer>

#include <algorithm>

namespace quelby {

namespace {

// A missing delay becomes kDefaultDelayMs and a negative one becomes zero: nothing given yields
// 100 ms, -50 yields 0, and 250 stays 250.
std::chrono::milliseconds delayOf(std::optional<qint64> delayMs)
{
    return std::chrono::milliseconds(
        std::max<qint64>(0, delayMs.value_or(PrintReceiptHelper::kDefaultDelayMs)));
}

} // namespace

PrintReceiptHelper::Transports PrintReceiptHelper::Transports::system()
{
    Transports transports;
    transports.network = std::make_unique<NetworkPrinter>();
    transports.utility = std::make_unique<PrintServicePrinter>();
    transports.bluetooth = std::make_unique<BluetoothPrinter>();
    transports.usb = std::make_unique<UsbPrinter>();
    return transports;
}

// Takes ownership of the transports. All four pointers must be set, because transportFor and
// disconnect dereference them without a check.
PrintReceiptHelper::PrintReceiptHelper(Transports transports)
    : _transports(std::move(transports))
{
    logd(QStringLiteral("PrintReceiptHelper _internal"));
}

PrintReceiptHelper::~PrintReceiptHelper() = default;

PrintReceiptHelper &PrintReceiptHelper::instance()
{
    // Built on the first call, and only once even if several threads arrive together, as the
    // language guarantees for a local static.
    static PrintReceiptHelper helper(Transports::system());
    return helper;
}

PrinterTransport &PrintReceiptHelper::transportFor(PrinterType type)
{
    switch (type) {
    case PrinterType::wifi:
        return *_transports.network;
    case PrinterType::usb:
        return *_transports.usb;
    case PrinterType::utility:
        return *_transports.utility;
    // Bluetooth leaves the switch to share the final return, so a value outside the enumeration
    // also ends up on that transport.
    case PrinterType::bluetooth:
        break;
    }
    return *_transports.bluetooth;
}

// The cause of a failure goes only to the log; the caller sees just the code. Only exceptions
// derived from std::exception are converted, others pass through unchanged.
QByteArray PrintReceiptHelper::build(const QString &what, const std::function<QByteArray()> &layout)
{
    try {
        return layout();
    } catch (const std::exception &e) {
        if (what.isEmpty())
            loge(QString::fromUtf8(e.what()));
        else
            loge(what, e);
        throw PrintException(QStringLiteral("print_failed"));
    }
}

QCoro::Task<> PrintReceiptHelper::printBytes(
    PrinterSettings printer, QByteArray bytes, std::optional<qint64> delayMs, PrintJobPtr job)
{
    // A caller that does not intend to cancel may pass no handle; the transport is then given a
    // fresh one.
    if (!job)
        job = PrintJob::create();
    co_await transportFor(printer.printerType).send(printer, bytes, delayOf(delayMs), job);
}

QCoro::Task<> PrintReceiptHelper::printDocument(PrinterSettings printer, QString what,
    std::function<QByteArray()> layout, std::optional<qint64> delayMs, PrintJobPtr job)
{
    // Checked before the layout runs, so a switched-off printer costs no building and the task
    // ends normally, without an exception.
    if (!printer.printer)
        co_return;
    const QByteArray bytes = build(what, layout);
    co_await printBytes(printer, bytes, delayMs, std::move(job));
}

QCoro::Task<> PrintReceiptHelper::printReceiptOffline(PrinterSettings printer, PrintContext context,
    PrintTask task, bool kitchen, std::optional<qint64> delayMs, PrintJobPtr job)
{
    // The layout captures this coroutine's parameters by reference. They stay valid because this
    // frame waits for printDocument to finish; starting it without awaiting would leave them
    // dangling.
    co_await printDocument(
        printer, QStringLiteral("_getReceiptOfflineBytes error"),
        [&] {
            return kitchen ? buildKitchenTicket(context, printer, task)
                           : buildReceipt(context, printer, task);
        },
        delayMs, std::move(job));
}

QCoro::Task<> PrintReceiptHelper::printReceipt(PrinterSettings printer, PrintContext context,
    PrintTaskOnline task, std::optional<qint64> delayMs, PrintJobPtr job)
{
    // A task without an address gives the layout an empty string.
    const QString address = task.address ? task.address->addressStringReverse() : QString();
    // With an empty label, build logs the exception text by itself.
    co_await printDocument(
        printer, QString(), [&] { return buildOnlineKitchenTicket(context, printer, task, address); },
        delayMs, std::move(job));
}

QCoro::Task<> PrintReceiptHelper::printCashShiftReport(PrintContext context, PrinterSettings printer,
    CashShiftReport report, std::optional<qint64> delayMs, PrintJobPtr job)
{
    co_await printDocument(
        printer, QStringLiteral("_getCashShiftReportBytes error"),
        [&] { return buildCashShiftReport(context, printer, report); }, delayMs, std::move(job));
}

QCoro::Task<> PrintReceiptHelper::printCouriersReport(PrintContext context, PrinterSettings printer,
    CouriersReport report, std::optional<qint64> delayMs, PrintJobPtr job)
{
    co_await printDocument(
        printer, QStringLiteral("_getCouriersReportBytes error"),
        [&] { return buildCouriersReport(context, printer, report); }, delayMs, std::move(job));
}

QCoro::Task<> PrintReceiptHelper::printTestReceipt(
    PrinterSettings printer, std::optional<qint64> delayMs, PrintJobPtr job)
{
    co_await printDocument(
        printer, QStringLiteral("_getTestReceiptBytes error"),
        [&] { return buildTestPage(printer.paperSize); }, delayMs, std::move(job));
}

QCoro::Task<> PrintReceiptHelper::openDrawer(
    PrinterSettings printer, std::optional<qint64> delayMs, PrintJobPtr job)
{
    // Repeats the check from printDocument, since this path bypasses it and printBytes does not
    // look at the switch.
    if (!printer.printer)
        co_return;
    EscPosGenerator gen(printer.paperSize);
    gen.drawer();
    co_await printBytes(printer, gen.take(), delayMs, std::move(job));
}

QCoro::Task<> PrintReceiptHelper::disconnect(std::optional<qint64> delayMs)
{
    logd(QStringLiteral("PrintReceiptHelper disconnect"));
    // The connections are closed one after another, each transport receiving the full delay. The
    // print service is left out: it keeps no connection to close.
    co_await _transports.bluetooth->disconnect(delayOf(delayMs));
    co_await _transports.network->disconnect(delayOf(delayMs));
    co_await _transports.usb->disconnect(delayOf(delayMs));
}

QCoro::Task<> PrintReceiptHelper::cancel(PrintJobPtr job, std::optional<qint64> delayMs)
{
    logd(QStringLiteral("PrintReceiptHelper disconnect"));
    if (!job)
        co_return;
    // Only a connection held gets the delay before it is cut; a job that
    // holds none (not connected yet, ended, or on a transport without one)
    // is marked at once, and nothing waits on it.
    if (!job->holdsConnection()) {
        job->cancel();
        co_return;
    }
    // The job may end by itself during this wait; the handle, held by value, keeps it alive for
    // the call that follows.
    co_await QCoro::sleepFor(delayOf(delayMs));
    job->cancel();
}

} // namespace quelby
