#pragma once

#include "models/fiscal_data.h"
#include "models/helpers/print_task_type.h"
#include "models/pos_client.h"
#include "models/pos_client_address.h"
#include "models/pos_order.h"

#include <functional>
#include <optional>

namespace quelby {

using PrintTaskCallback = std::function<void()>;

// The values a print task takes by name when it is made. Use designated
// initialisers: PrintTask(orderId, PrintTaskType::receipt, {.printerNum = 2}).
struct PrintTaskOptions
{
    PrintTaskCallback callback {}; // run by the print queue control once the task is handled
    qint64 printerNum = 0;
    std::optional<PosClientAddress> address {};
    std::optional<PosClient> customer {};
    bool enableTbai = false;
    std::optional<FiscalData> fiscalData {};
    bool isOnline = false;
    bool noPayment = false;
};

// One job for one configured printer: a receipt or pre-bill, a kitchen
// ticket, a report or a cash-drawer opening. Tasks live in memory only; the
// print-task queue holds them through this base and calls the virtual
// operations whatever the task's kind. The records a task carries are copies
// taken when it was made.
class PrintTaskBase
{
public:
    virtual ~PrintTaskBase() = default;

    QString id; // a new time-based UUID; the queue removes a finished task by it
    PrintTaskType taskType = PrintTaskType::receipt;
    // The restaurant's TicketBAI switch when the task was made.
    bool enableTbai = false;
    PrintTaskCallback callback;
    // Passes of the queue in which the task was held back waiting for its
    // TicketBAI identifier.
    qint64 attempts = 0;
    // An error code ("no_tbai"); a non-empty code is reported by the print
    // queue control.
    QString error;
    qint64 printerNum = 0; // a PrinterSettings id; below 1 means none
    bool isOnline = false; // the order lives on the server, not in the local database
    std::optional<PosClient> customer;
    std::optional<PosClientAddress> address;
    std::optional<FiscalData> fiscalData;
    bool noPayment = false; // a pre-bill of an unpaid order

    // Stores the TicketBAI identifier and QR address in the task's order.
    virtual void setTbai(const QString &tbaiId, const QString &tbaiQrUrl);
    // Replaces the task's order.
    virtual void setOrder(const PosOrder &order);
    // The code of the task's order; empty without one.
    virtual QString getOrderCode() const;
    // Whether the task must wait for a TicketBAI identifier before printing.
    virtual bool needTbaiRequest() const;
    // The text form used in log lines.
    virtual QString toString() const;

protected:
    PrintTaskBase(PrintTaskType taskType, PrintTaskOptions options);
    // "true" or "false", as the text forms show a flag.
    static QString flagText(bool value);
    // Copies only through a derived kind, never sliced to the base.
    PrintTaskBase(const PrintTaskBase &) = default;
    PrintTaskBase &operator=(const PrintTaskBase &) = default;
    PrintTaskBase(PrintTaskBase &&) = default;
    PrintTaskBase &operator=(PrintTaskBase &&) = default;
};

} // namespace quelby
