#pragma once

#include "printer/printer_transport.h"

#include <QUrl>

#include <optional>

namespace quelby {

// The local print service on this machine: one HTTP POST to
// "/print-data" on the loopback interface at the printer's port, with the
// document in base64 and the printer's kitchen and drawer flags. Only
// status 200 is success; another status, or no service at all, is
// "connection_failed". No answer or a server error (5xx) after the whole
// document was handed over (time-out, broken connection) is
// "print_unconfirmed": the service may have printed it, so nothing may print
// it again unasked.
class PrintServicePrinter final : public PrinterTransport
{
public:
    explicit PrintServicePrinter(std::chrono::milliseconds timeout = std::chrono::seconds(15))
        : _timeout(timeout)
    { }

    QCoro::Task<> send(PrinterSettings printer, QByteArray document, std::chrono::milliseconds delay,
        PrintJobPtr job) override;
    // A request cannot be taken back; there is nothing to close.
    QCoro::Task<> disconnect(std::chrono::milliseconds) override { co_return; }
    bool isBusy() const override { return false; }

    // The request body: {"data": "<base64>", "is_kitchen": 0|1, "open_cash_box": 0|1}.
    static QByteArray body(const PrinterSettings &printer, const QByteArray &document);
    // Where the request goes; none for a port outside 1..65535, which
    // reaches no service (the job fails with "connection_failed").
    static std::optional<QUrl> address(const PrinterSettings &printer);

private:
    std::chrono::milliseconds _timeout;
};

} // namespace quelby
