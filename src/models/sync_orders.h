#pragma once

#include "models/helpers/record.h"
#include "models/pos_cash_shift.h"
#include "models/pos_client.h"
#include "models/pos_client_address.h"
#include "models/pos_finance_transaction.h"
#include "models/pos_invoice.h"
#include "models/pos_notification.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_order_split.h"
#include "models/pos_reservation.h"
#include "models/pos_user.h"
#include "models/pos_user_shift.h"

#include <QHash>
#include <QMap>

#include <memory>
#include <optional>

namespace quelby {

// The stored rows an upload read its orders from, exactly as read, by
// position: the columns of each table as read (in the order a Row holds
// them), and by order id the values of the order's row and of its lines' and
// splits' rows.
struct UploadedRows
{
    struct Order
    {
        QVariantList row;
        QList<QVariantList> lines;
        QList<QVariantList> splits;
    };
    QStringList orderColumns;
    QStringList lineColumns;
    QStringList splitColumns;
    QHash<QString, Order> orders;
};

// The orders synchronisation in both directions: the terminal uploads its
// unsynchronised records in this form, and the server answers in the same
// form with the records to store. Every element travels in the entity's
// server form, not its row form.
struct SyncOrders : JsonRecord<SyncOrders>
{
    static constexpr qint64 kDefaultPrinterDisconnectDelay = 100;

    // The header texts are none (written as null) until set.
    std::optional<QString> status; // answer only
    // Decimal milliseconds since the epoch. In an upload the newest mark the
    // terminal holds, none on its first run; in an answer the new mark.
    std::optional<QString> syncDate;
    std::optional<QString> restaurantId;
    std::optional<QString> deviceId;
    std::optional<QString> userId; // the current waiter, else the session's user
    std::optional<QString> version; // application version "+" build number
    std::optional<QString> deviceName;
    QList<PosCashShift> cashShifts;
    QList<PosClient> clients;
    QList<PosClientAddress> clientAddress;
    QList<PosOrder> orders;
    QMap<QString, QList<PosOrderItem>> orderItems; // by order id
    QList<PosInvoice> invoices; // each with its lines
    QMap<QString, QList<PosOrderSplit>> orderSplits; // by order id
    QList<PosUser> users;
    QList<PosFinanceTransaction> transactions;
    QList<PosUserShift> userShifts;
    QList<PosReservation> reservations;
    QList<PosNotification> notifications; // answer only
    bool forcedSync = false; // the server asks for a settings download
    bool forcedLog = false; // the server asks for the log file now
    qint64 printerDisconnectDelay = kDefaultPrinterDisconnectDelay;

    // Transient: neither sent nor compared. What the upload read its orders
    // from, so that the merge tells an order untouched since by its rows
    // alone; whoever changes the orders, lines or splits after reading drops
    // it (the merge then judges every order through its records).
    struct Uploaded
    {
        std::shared_ptr<const UploadedRows> rows;
        bool operator==(const Uploaded &) const { return true; }
    };
    Uploaded uploaded;

    static const Fields<SyncOrders> &fields();
    bool operator==(const SyncOrders &) const = default;
};

} // namespace quelby
