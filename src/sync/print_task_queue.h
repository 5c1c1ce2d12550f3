#pragma once

#include "models/api/order_full.h"
#include "models/api/order_tbai_request.h"
#include "models/api/order_tbai_response.h"
#include "models/fiscal_data.h"
#include "models/helpers/print_task_base.h"
#include "stores/store_context.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quelby {

// An order whose kitchen ticket this terminal lost when it ended or was
// killed while printing: it may or may not have printed.
struct LostTicket
{
    QString orderId;
    QString code;
    QString tableId;
    int lines = 0;
};

using PrintTaskPtr = std::shared_ptr<PrintTaskBase>;

// The one queue every print task passes through. Tasks are handed out one at
// a time on `printTask`; the print queue control reports each finished task
// with `printDone`. A receipt that must carry its TicketBAI identifier is held
// at the head for up to 11 passes while the identifier is fetched; meanwhile
// the first kitchen ticket or task without TicketBAI behind it goes ahead.
// After that the receipt goes out with the error "no_tbai".
class PrintTaskQueue : public QObject
{
    Q_OBJECT

public:
    // The server side of the TicketBAI fetches; tests replace them.
    struct Backend
    {
        std::function<QCoro::Task<bool>()> checkOnline;
        std::function<QCoro::Task<OrderTbaiResponse>(QString restaurantId, OrderTbaiRequest request)>
            getOrderTbai;
        std::function<QCoro::Task<OrderFull>(QString orderId)> getOrder;
        // The network's own calls.
        static Backend network();
    };

    static constexpr int kMaxHeldPasses = 10;
    inline static const QString kNoTbai = QStringLiteral("no_tbai");

    explicit PrintTaskQueue(StoreContext context,
        std::chrono::milliseconds interval = std::chrono::seconds(1), Backend backend = Backend::network(),
        QObject *parent = nullptr);

    // Queues a task, runs a pass at once, keeps the timer running and starts
    // the TicketBAI fetch of a receipt that needs one.
    void addOrderToPrint(PrintTaskPtr task);
    // One pass of the queue.
    QCoro::Task<> printOrders();
    // The print queue control's report that `task` is finished.
    void printDone(const PrintTaskBase &task);

    // Registers the order's receipt with TicketBAI. Gives the answer when an
    // identifier was obtained, else nothing; with `extended` it fails
    // ("failed", or the request's own failure) instead of giving nothing.
    QCoro::Task<std::optional<OrderTbaiResponse>> getOrderTbai(
        QString taskId, QString orderId, std::optional<FiscalData> fiscalData, bool extended = false);
    // Fetches a server order's identifier for a queued online receipt.
    QCoro::Task<> getOrderTbaiOnline(QString taskId, QString orderId);

    // Drops every queued task (the session ended or moved to another
    // restaurant); a task in flight is still reported with printDone.
    void clear();
    // The queue lives in memory, so a ticket it held is lost when the
    // program ends or is killed. Every kitchen line this terminal queued and
    // still marked sent to print and not printed is released: still new, it
    // becomes unsent again (the kitchen form offers it, marked as perhaps
    // printed); taken up by the kitchen, it keeps its status. Another
    // terminal's lines are left alone. Runs once for each new queue, before
    // any ticket is queued; the orders whose tickets were lost. Nothing is
    // printed by it.
    static QCoro::Task<QList<LostTicket>> releaseLostTickets(QString now);
    // What the release at this queue's start found (empty until it ended).
    const QList<LostTicket> &lostTickets() const { return _lostTickets; }

    // Stops the timer for good (the owner is going away).
    void stop();

    const QList<PrintTaskPtr> &queue() const { return _queue; }
    bool isPrinting() const { return _isPrinting; }
    bool timerActive() const { return _timer.isActive(); }

signals:
    // A task handed out to the printer.
    void printTask(quelby::PrintTaskPtr task);
    // The result of an internet check made by a TicketBAI fetch.
    void onlineChecked(bool online);
    // The orders whose lost tickets a new queue released (see
    // releaseLostTickets); sent once the release has ended, even when it
    // found nothing.
    void lostTicketsReleased(const QList<quelby::LostTicket> &tickets);

private:
    // Writes down a kitchen ticket of this terminal's lines as queued on its
    // printer, so that a start after a kill knows the printers still owed.
    void recordTicket(const PrintTaskBase &task);
    void handOut(const PrintTaskPtr &task);
    PrintTaskPtr matchingTask(const QString &taskId, const QString &orderId) const;
    PrintTaskPtr taskById(const QString &taskId) const;
    bool canAskServer(const std::optional<PosSession> &session) const;
    QCoro::Task<OrderTbaiResponse> requestTbai(
        QString restaurantId, QString orderId, std::optional<FiscalData> fiscalData, bool extended);

    StoreContext _context;
    Backend _backend;
    QList<PrintTaskPtr> _queue;
    bool _isPrinting = false;
    bool _stopped = false;
    QTimer _timer;
    QList<LostTicket> _lostTickets;
};

} // namespace quelby
