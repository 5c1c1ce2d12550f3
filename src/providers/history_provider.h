#pragma once

#include "helpers/clock.h"
#include "models/helpers/item_id.h"
#include "models/pos_client.h"
#include "models/pos_client_address.h"
#include "models/pos_delivery_config.h"
#include "models/pos_enums.h"
#include "models/pos_invoice.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/pos_tax_data.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quelby {

class DbConnection;
class ProviderTree;

// The receipt history's filter; held in memory only, never stored or sent.
enum class HistoryTab { all, cash, card, refunds };

// The receipt history's store: the paid and closed orders of one day under
// one filter, and the receipt of the selected order with its customer,
// delivery address, lines, invoices, tax summary and totals. It also makes
// every write of the history: cancelling an order with its payments,
// cancelling one payment, queueing a receipt's e-mail and giving an order its
// invoice series.
//
// Each receipt load builds its result apart and installs it only when no
// later load has started meanwhile, so overlapping loads never mix their
// sums and the one started last is what stays.
class HistoryProvider : public QObject
{
    Q_OBJECT
public:
    using Lines = QList<PosOrderItem>;

    // The loaded receipt: every field is replaced together.
    struct Receipt
    {
        std::optional<PosOrder> order;
        std::optional<PosClient> client;
        std::optional<PosClientAddress> address;
        Lines items;
        QMap<QString, Lines> members;
        QMap<ItemId, Lines> options;
        double subtotal = 0;
        double discounts = 0;
        double discountsPromo = 0;
        double serviceCharge = 0;
        double tips = 0;
        double total = 0;
        QList<PosTaxData> taxData;
        QList<PosInvoice> invoices;
    };

    explicit HistoryProvider(const Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~HistoryProvider() override;

    // Creates the store as a dependent of the tree's synchronisation engine.
    static HistoryProvider &addTo(ProviderTree &tree, const Clock &clock);
    // The tree's rule: the current session and the engine's latest record.
    void update(const std::optional<PosSession> &session, const std::optional<PosSync> &sync);
    bool isChanged(const std::optional<PosSession> &session, const std::optional<PosSync> &sync) const;

    const std::optional<PosSession> &session() const { return _session; }
    const std::optional<PosSync> &lastSync() const { return _lastSync; }
    void setSession(const std::optional<PosSession> &session);
    // A new orders synchronisation reloads the list and the shown receipt.
    void setLastSync(const std::optional<PosSync> &sync);

    // --- the list ----------------------------------------------------------------
    const QList<PosOrder> &orders() const { return _here.orders; }
    HistoryTab tab() const { return _tab; }
    const QDateTime &day() const { return _day; }
    const QString &selected() const { return _here.selected; }
    // Each stores the value and reloads the list without waiting.
    void setTab(HistoryTab tab);
    void setDay(const QDateTime &day);
    // Stores the id (empty for none) and notifies.
    void setSelected(const QString &orderId);
    QCoro::Task<> getHistory();
    // The list's statement with its arguments.
    QString historyStatement(QVariantList &args) const;

    // --- the receipt ---------------------------------------------------------------
    const Receipt &receipt() const { return _here.receipt; }
    const std::optional<PosOrder> &order() const { return _here.receipt.order; }
    const std::optional<PosClient> &client() const { return _here.receipt.client; }
    const std::optional<PosClientAddress> &address() const { return _here.receipt.address; }
    const std::optional<PosDeliveryConfig> &deliveryConfig() const { return _here.deliveryConfig; }
    const Lines &items() const { return _here.receipt.items; }
    const QMap<QString, Lines> &members() const { return _here.receipt.members; }
    const QMap<ItemId, Lines> &options() const { return _here.receipt.options; }
    double subtotal() const { return _here.receipt.subtotal; }
    double discounts() const { return _here.receipt.discounts; }
    double discountsPromo() const { return _here.receipt.discountsPromo; }
    double serviceCharge() const { return _here.receipt.serviceCharge; }
    double tips() const { return _here.receipt.tips; }
    double total() const { return _here.receipt.total; }
    const QList<PosTaxData> &taxData() const { return _here.receipt.taxData; }
    const QList<PosInvoice> &invoices() const { return _here.receipt.invoices; }
    QCoro::Task<std::optional<PosOrder>> getReceipt(QString orderId);

    Lines getItemOptions(const PosOrderItem &line) const;
    Lines getItemOptionsAll(const PosOrderItem &line) const;
    Lines getItemMembers(const PosOrderItem &line) const;

    // --- writes (each one transaction) -------------------------------------------
    // Every invoice of the order removed, the order canceled and a loyalty
    // bonus paid with it credited back; none without a session, or when the
    // order, read by its id, is no longer stored as paid.
    QCoro::Task<std::optional<OrderStatus>> cancel(PosOrder order);
    // One invoice removed; none without a session. The order keeps its
    // status, except an overpaid order whose refund gives back more than its
    // surplus: that one is open again with the rest due.
    QCoro::Task<std::optional<InvoiceStatus>> cancelInvoice(PosInvoice invoice);
    // What the overpaid order asks again once `invoice` is given back, read
    // from the order as stored now (the receipt shown may be reloading);
    // 0 when the order was not overpaid or the other paid invoices still
    // cover its total.
    QCoro::Task<double> dueAfterRefund(PosInvoice invoice);
    // The same for an order of that total with those invoices.
    static double dueAfterRefund(
        const PosOrder &order, double total, const QList<PosInvoice> &invoices, const QString &invoiceId);
    QCoro::Task<> sendReceipt(QString orderId, QString series);
    QCoro::Task<> extendReceipt(QString orderId, QString series);

    void dispose();
    bool isDisposed() const { return _disposed; }

signals:
    void changed();

private:
    QString restaurantId() const;
    QString now() const;
    void notify();
    void startGetHistory();
    void startGetReceipt(const QString &orderId);
    // The receipt of `orderId` is reloaded when it is the one shown.
    void reloadIfSelected(const QString &orderId);
    QCoro::Task<> markOrder(QString orderId);
    // One transaction on the order's records, with the marks that keep it
    // through the next synchronisation, then the shown receipt reloaded;
    // false, with nothing written, for an order of another restaurant.
    QCoro::Task<bool> writeOrder(QString orderId, std::function<void(DbConnection &)> job);
    static void addTaxes(const PosOrderItem &line, QList<PosTaxData> &summary);

    const Clock &_clock;
    bool _disposed = false;
    std::optional<PosSession> _session;
    std::optional<PosSync> _lastSync;
    // What belongs to the signed-in restaurant: a sign-in to another one (or
    // a sign-out) replaces it whole, so none of its receipts is listed,
    // selected or cancelled from the new session, and its delivery tax never
    // reaches the new restaurant's receipts.
    struct PerRestaurant
    {
        QList<PosOrder> orders;
        QString selected;
        std::optional<PosDeliveryConfig> deliveryConfig;
        Receipt receipt;
    };
    PerRestaurant _here;
    // Kept across a sign-in: the filter and the day the staff chose (they
    // name no record of a restaurant), and the load counters, which only
    // grow, so that a load started for the previous restaurant drops its
    // result.
    HistoryTab _tab = HistoryTab::all;
    QDateTime _day;
    quint64 _historyLoads = 0;
    quint64 _receiptLoads = 0;
};

} // namespace quelby
