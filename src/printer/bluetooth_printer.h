#pragma once

#include "printer/printer_transport.h"

#include <QString>

#include <memory>

namespace quelby {

// A classic-Bluetooth serial channel to a paired printer.
class BluetoothChannel
{
public:
    virtual ~BluetoothChannel() = default;

    // Whether a paired device has exactly this address (letter case
    // included). Throws when the paired devices cannot be listed.
    virtual QCoro::Task<bool> isPaired(QString address) = 0;
    virtual bool adapterOn() const = 0;
    // Opens a serial connection; false when it does not come up.
    virtual QCoro::Task<bool> open(QString address) = 0;
    // Writes the bytes and completes once everything written so far has been
    // sent. Throws on a write error.
    virtual QCoro::Task<> write(QByteArray bytes) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
};

// A receipt printer paired over classic Bluetooth. The document goes out in
// pieces of 50 bytes, each sent before the next with a short pause, and the
// connection is held a while after the last piece before it closes.
class BluetoothPrinter final : public PrinterTransport
{
public:
    struct Timing
    {
        std::chrono::milliseconds pause {50};
        std::chrono::milliseconds hold {5000};
    };
    static constexpr int kPieceBytes = 50;

    // The system's Bluetooth through Qt.
    BluetoothPrinter();
    BluetoothPrinter(std::unique_ptr<BluetoothChannel> channel, Timing timing);
    ~BluetoothPrinter() override;

    QCoro::Task<> send(PrinterSettings printer, QByteArray document, std::chrono::milliseconds delay,
        PrintJobPtr job) override;
    QCoro::Task<> disconnect(std::chrono::milliseconds delay) override;
    bool isBusy() const override { return _channel->isOpen(); }

private:
    QCoro::Task<> print(QString address, QByteArray document);

    std::unique_ptr<BluetoothChannel> _channel;
    Timing _timing;
    // Counts the jobs started; the latest one holds the channel.
    quint64 _jobs = 0;
};

} // namespace quelby
