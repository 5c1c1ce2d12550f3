#pragma once

#include "printer/printer_transport.h"

#include <QPointer>
#include <QTcpSocket>

namespace quelby {

// A receipt printer on the network, spoken to over raw TCP (port 9100 by
// default). A job connects (5 seconds at most), sends ESC @ and FS . before
// the document, waits until the printer has taken every byte, closes its
// sending side and lets the printer close, then waits the disconnect delay.
// A printer that stops taking bytes fails the job instead of having the
// rest of the document cut off.
class NetworkPrinter final : public PrinterTransport
{
public:
    struct Timing
    {
        std::chrono::milliseconds connect {5000};
        // Longest wait for the printer to take more of the document.
        std::chrono::milliseconds stall {10000};
        // Longest wait for the printer to close its side after the document.
        std::chrono::milliseconds close {3000};
    };

    NetworkPrinter() = default;
    explicit NetworkPrinter(Timing timing)
        : _timing(timing)
    { }

    QCoro::Task<> send(
        PrinterSettings printer, QByteArray document, std::chrono::milliseconds delay) override;
    QCoro::Task<> disconnect(std::chrono::milliseconds delay) override;
    bool isBusy() const override { return !_socket.isNull(); }

    // What goes before every document: initialise the printer, cancel Kanji.
    static QByteArray prefix();

private:
    Timing _timing;
    // The running job's connection; shared with the job, so a cancel can
    // close it.
    QPointer<QTcpSocket> _socket;
};

} // namespace quelby
