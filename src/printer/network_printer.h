#pragma once

#include "printer/printer_transport.h"

#include <QList>
#include <QPointer>
#include <QTcpSocket>

namespace quelby {

// A receipt printer on the network, spoken to over raw TCP (port 9100 by
// default). A job connects (5 seconds at most), sends ESC @ and FS . before
// the document and completes once the printer has acknowledged every byte
// (the system's queue of unsent bytes is empty), then closes at once. A
// printer that takes nothing more for the stall time, closes or resets the
// connection fails the job: "print_unconfirmed" when it acknowledged any byte
// of the document (it may print what it took), else "print_failed". A job
// given up on resets the connection, so that nothing more reaches the printer.
class NetworkPrinter final : public PrinterTransport
{
public:
    struct Timing
    {
        std::chrono::milliseconds connect {5000};
        // Longest wait for the printer to take more of the document.
        std::chrono::milliseconds stall {10000};
        // How often the system's queue is looked at while it drains.
        std::chrono::milliseconds poll {20};
    };

    NetworkPrinter() = default;
    explicit NetworkPrinter(Timing timing)
        : _timing(timing)
    { }

    QCoro::Task<> send(PrinterSettings printer, QByteArray document, std::chrono::milliseconds delay,
        PrintJobPtr job) override;
    // Closes the connection of every job running when it is called.
    QCoro::Task<> disconnect(std::chrono::milliseconds delay) override;
    bool isBusy() const override;

    // What goes before every document: initialise the printer, cancel Kanji.
    static QByteArray prefix();

private:
    Timing _timing;
    // The connections of the running jobs, one each; owned by the jobs.
    QList<QPointer<QTcpSocket>> _sockets;
};

} // namespace quelby
