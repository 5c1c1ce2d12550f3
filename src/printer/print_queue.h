#pragma once

#include "models/helpers/print_task.h"
#include "models/printer_settings.h"
#include "sync/print_task_queue.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace quelby {

class Clock;
class OrderProvider;
class PrintReceiptHelper;
class RestaurantProvider;
class SyncProvider;

// A word on an order's kitchen ticket that must reach a person: the ticket
// may have printed (it was cut off, or lost with the last run of the
// program), and its lines are offered again.
struct PrintNote
{
    QString orderId;
    QString tableId;
    QString text;
};

// What the print queue shows: the progress dialog of an online task and its
// messages. The widget layer draws them; tests record them.
class PrintQueueView
{
public:
    virtual ~PrintQueueView() = default;
    // `onCancel` runs once the user has cancelled; the dialog is closed by then.
    virtual void showProgress(const QString &text, std::function<void()> onCancel) = 0;
    virtual void dismissProgress() = 0;
    virtual void showMessage(const QString &text) = 0;
    // A note stays until a person has seen it; a view that cannot keep it
    // shows it as a message.
    virtual void showNote(const PrintNote &note) { showMessage(note.text); }
};

// Runs the print tasks the synchronisation engine hands out, one at a time:
// picks the printer, prints, splits off a cash-drawer opening for another
// printer, keeps the order engine's print marks, and reports each task done
// exactly once (then runs its callback), whatever the outcome.
class PrintQueue : public QObject
{
    Q_OBJECT
public:
    struct Wiring
    {
        SyncProvider &sync;
        RestaurantProvider &restaurant;
        PrintReceiptHelper &helper;
        const Clock &clock;
        // The order engine; null when there is none (the marks are then skipped).
        std::function<OrderProvider *()> orders;
        PrintQueueView *view = nullptr;
    };

    explicit PrintQueue(Wiring wiring, QObject *parent = nullptr);
    ~PrintQueue() override;

    // The message of a printing error code; any other code gets the general one.
    static QString errorMessage(const QString &code);

    // One task, as the queue hands it out.
    QCoro::Task<> printReceipt(PrintTaskPtr task);

    // What the staff are told of the orders whose kitchen tickets the last
    // run of the program left unfinished.
    static QString lostTicketsMessage(const QList<LostTicket> &tickets);

private:
    QCoro::Task<> loadPrinter();
    // Each finishing step of a task: report it done, close this task's
    // progress dialog, show a message when there is one, run the callback.
    void finish(const PrintTaskPtr &task, bool dialog, const QString &message = {});
    QString orderMessage(const PrintTaskBase &task, const QString &code) const;
    std::optional<PrinterSettings> taskPrinter(qint64 printerNum);
    // Runs a mark; a failure is logged and shown and does not stop the task.
    QCoro::Task<bool> mark(QString name, std::function<QCoro::Task<>(OrderProvider &)> run);
    QCoro::Task<> checkOrderPrinted(PrintTask &task);
    QCoro::Task<> setPrinted(const PrintTask &task);
    QCoro::Task<> setOrderPrinted(const PrintTask &task);
    QCoro::Task<> setSentToPrint(const PrintTask &task, const QString &code);
    void showFailure(const QString &what, const std::exception &error);
    void tellLostTickets(const QList<LostTicket> &tickets);

    Wiring _w;
    // Bumped when a task starts or is cancelled: a job whose number is no
    // longer current reports nothing.
    quint64 _job = 0;
    bool _toldLostTickets = false;
};

} // namespace quelby
