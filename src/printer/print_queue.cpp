/*
 * Takes print tasks from the sync provider, runs each on its printer and reports the outcome to
 * the staff and the order engine. `printReceipt` is the path of every task: it picks the printer,
 * builds the context, chooses the print call by the kind of task, and hands the ended task to
 * `finish`. Offline kitchen tickets are also checked against the order engine before printing and
 * marked there afterwards. The job number `_job` and the guarded pointer `self` are compared after
 * waits, since a cancel or the queue's destruction may have come in between.
 */
#include "printer/print_queue.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "models/helpers/print_task_online.h"
#include "models/helpers/print_task_report.h"
#include "orders/order_provider.h"
#include "printer/print_context.h"
#include "printer/print_receipt_helper.h"
#include "providers/restaurant_provider.h"
#include "sync/sync_provider.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The one task error that does not stop the print: the staff are told and the receipt goes out
// without it.
const QString kNoTbai = u"no_tbai"_s;

// One paid cash invoice is enough, even beside invoices paid another way; a cash invoice that is
// not yet paid does not count.
bool paysInCash(const PrintTask &task)
{
    return std::any_of(task.invoices.cbegin(), task.invoices.cend(), [](const PosInvoice &invoice) {
        return invoice.status == InvoiceStatus::paid && invoice.paymentMethod == PosPaymentMethod::cash;
    });
}

// Rethrows the stored exception to learn its type, so `error` must not be null. An exception that
// is no PrintException gives an empty code, which `errorMessage` turns into its general text.
QString codeOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PrintException &e) {
        return e.code;
    } catch (...) {
        return {};
    }
}

} // namespace

PrintQueue::PrintQueue(Wiring wiring, QObject *parent)
    : QObject(parent)
    , _w(std::move(wiring))
{
    logd(u"PrintQueue initState"_s);
    fireAndForget(loadPrinter(), u"PrintQueue _loadPrinter"_s);
    connect(&_w.sync, &SyncProvider::printTask, this, [this](PrintTaskPtr task) {
        fireAndForget(printReceipt(std::move(task)), u"PrintQueue _printReceipt"_s);
    });
    // The staff hear of the tickets the last run left unfinished, whether
    // the release at start ended before this control came or after.
    if (PrintTaskQueue *tasks = _w.sync.printQueue()) {
        // Connected before the tickets already known are told, so neither order of events misses
        // them; `_toldLostTickets` keeps the two routes from telling twice.
        connect(tasks, &PrintTaskQueue::lostTicketsReleased, this, &PrintQueue::tellLostTickets);
        tellLostTickets(tasks->lostTickets());
    }
}

// Orders 12 and 15 give "Order # 12, Order # 15: " and then the advice, which is written once for
// the whole list.
QString PrintQueue::lostTicketsMessage(const QList<LostTicket> &tickets)
{
    QStringList orders;
    for (const LostTicket &ticket : tickets)
        orders.append(tr("Order #") + u' ' + ticket.code);
    return orders.join(u", "_s) + u": "_s
        + tr("The kitchen ticket may or may not have printed. Check with the kitchen: its lines are offered "
             "again in \"Send to kitchen\".");
}

void PrintQueue::tellLostTickets(const QList<LostTicket> &tickets)
{
    // With an empty list or no view the flag stays unset, so a later call can still tell the
    // staff.
    if (tickets.isEmpty() || _toldLostTickets || !_w.view)
        return;
    _toldLostTickets = true;
    // One note per order: each is seen, and sent again, on its own.
    for (const LostTicket &ticket : tickets)
        _w.view->showNote(
            {.orderId = ticket.orderId, .tableId = ticket.tableId, .text = lostTicketsMessage({ticket})});
}

PrintQueue::~PrintQueue() = default;

QString PrintQueue::errorMessage(const QString &code)
{
    if (code == u"no_printer_chosen")
        return tr("No printer found");
    if (code == u"connection_failed")
        return tr("Unable to connect printer");
    if (code == u"print_failed")
        return tr("Unable to print");
    if (code == u"print_cancelled")
        return tr("Printing canceled");
    if (code == u"print_unconfirmed")
        return tr("The printer did not confirm the document; it may have printed. Check the printer before "
                  "printing again");
    if (code == kNoTbai)
        return tr("Unable to get TBAI, the receipt will be printed without it");
    // Reached by an unknown code and by the empty one that `codeOf` gives for other exceptions.
    return tr("An error occured while printing data");
}

QString PrintQueue::orderMessage(const PrintTaskBase &task, const QString &code) const
{
    return tr("Order #") + u' ' + task.getOrderCode() + u": "_s + errorMessage(code);
}

QCoro::Task<> PrintQueue::loadPrinter()
{
    // The queue may be destroyed while the settings load; the pointer then turns null and the
    // failure is not shown.
    QPointer<PrintQueue> self(this);
    try {
        auto loading = _w.restaurant.getPrinterConfig();
        co_await std::move(loading);
    } catch (const std::exception &e) {
        if (self)
            showFailure(u"_loadPrinter"_s, e);
    }
}

// A database failure shows a general text and leaves its details to the log; another error shows
// its own message.
void PrintQueue::showFailure(const QString &what, const std::exception &error)
{
    if (dynamic_cast<const DatabaseException *>(&error)) {
        loge(u"PrintQueue "_s + what + u" DatabaseException"_s, error);
        if (_w.view)
            _w.view->showMessage(tr("An error occured while recieving data"));
        return;
    }
    loge(u"PrintQueue "_s + what + u" error"_s, error);
    if (_w.view)
        _w.view->showMessage(QString::fromUtf8(error.what()));
}

// The common end of a task, whether it printed, failed, was cancelled or had nothing to print. The
// sync provider is told first and the task's callback runs last. `dialog` is true for online
// tasks, which opened a progress dialog; the cancel handler passes false.
void PrintQueue::finish(const PrintTaskPtr &task, bool dialog, const QString &message)
{
    _w.sync.printDone(*task);
    if (dialog && _w.view)
        _w.view->dismissProgress();
    if (!message.isEmpty() && _w.view)
        _w.view->showMessage(message);
    if (task->callback)
        task->callback();
}

// Printer numbers start at 1, so 0 or less means none was chosen. The entry must also be switched
// on as a printer; a matching id alone does not do.
std::optional<PrinterSettings> PrintQueue::taskPrinter(qint64 printerNum)
{
    if (printerNum < 1)
        return std::nullopt;
    for (const PrinterSettings &printer : _w.restaurant.printers()) {
        if (printer.printer && printer.id == printerNum)
            return printer;
    }
    return std::nullopt;
}

// Runs one call on the order engine and turns a failure into a message and false, so that an
// exception here does not stop the task from being finished. `run` is taken by value because a
// coroutine lambda's captures live in the function object, which has to last until the awaited
// work ends.
QCoro::Task<bool> PrintQueue::mark(QString name, std::function<QCoro::Task<>(OrderProvider &)> run)
{
    OrderProvider *orders = _w.orders ? _w.orders() : nullptr;
    if (!orders) {
        logi(u"PrintQueue "_s + name + u": no order engine"_s);
        co_return false;
    }
    QPointer<PrintQueue> self(this);
    try {
        auto running = run(*orders);
        co_await std::move(running);
        co_return true;
    } catch (const std::exception &e) {
        if (self)
            showFailure(name, e);
    }
    co_return false;
}

// Cuts the task's lines down to those the order engine still wants on this printer: of three lines
// with two already printed, one stays. Without an order engine the lines are left as they are and
// the whole ticket prints.
QCoro::Task<> PrintQueue::checkOrderPrinted(PrintTask &task)
{
    logd(u"PrintQueue _checkOrderPrinted"_s);
    if (!_w.orders || !_w.orders()) {
        logi(u"PrintQueue _checkOrderPrinted: no order engine"_s);
        co_return;
    }
    // The lambda fills this by reference, which holds because this coroutine waits for it before
    // returning.
    QList<PosOrderItem> left;
    const QString orderId = task.orderId;
    const QList<PosOrderItem> items = task.items;
    const qint64 printer = task.printerNum;
    // Only this printer's ticket counts: a station served by two printers
    // prints on the second after the first marked its lines printed.
    auto checking
        = mark(u"_checkOrderPrinted"_s, [&left, orderId, items, printer](OrderProvider &o) -> QCoro::Task<> {
              left = co_await o.checkPrinted(orderId, items, printer);
          });
    // A failed check leaves no line: nothing is printed twice.
    co_await std::move(checking);
    task.items = left;
}

// Called after a successful kitchen print, with the lines left by `checkOrderPrinted`, so that a
// later ticket for the same printer can leave them out.
QCoro::Task<> PrintQueue::setPrinted(const PrintTask &task)
{
    logd(u"PrintQueue _setPrinted: "_s + QString::number(task.items.size()));
    auto marking = mark(u"_setPrinted"_s, [&task](OrderProvider &o) -> QCoro::Task<> {
        co_await o.printed(task.orderId, task.items, task.options, task.printerNum);
    });
    co_await std::move(marking);
}

// For local documents other than kitchen tickets: the order as a whole is marked, not its lines.
QCoro::Task<> PrintQueue::setOrderPrinted(const PrintTask &task)
{
    logd(u"PrintQueue _setOrderPrinted: "_s + task.orderId);
    auto marking = mark(u"_setOrderPrinted"_s,
        [&task](OrderProvider &o) -> QCoro::Task<> { co_await o.orderPrinted(task.orderId); });
    co_await std::move(marking);
}

// Records a kitchen ticket that did not surely reach the kitchen. `code` decides between failed
// and perhaps printed.
QCoro::Task<> PrintQueue::setSentToPrint(const PrintTask &task, const QString &code)
{
    logd(u"PrintQueue _setSentToPrint: "_s + QString::number(task.items.size()));
    // A reprint of every line only loses its mark: those lines were in the
    // kitchen before. The lines of an ordinary ticket count as not sent, so
    // that the kitchen form offers them again, marked as failed or as
    // perhaps printed.
    const bool uncertain = code == u"print_unconfirmed"_s;
    auto marking = mark(u"_setSentToPrint"_s, [&task, uncertain](OrderProvider &o) -> QCoro::Task<> {
        if (task.isAll)
            co_await o.sentToPrint(task.orderId, task.items, task.options, false);
        else
            co_await o.ticketFailed(task.orderId, task.items, task.options, uncertain, task.printerNum);
    });
    co_await std::move(marking);
}

// The shared pointer is held by value, so the task outlives every wait below. The order of the
// cases matters: drawer tasks come before the printer check because they need only a drawer
// printer, and the remaining kinds are told apart by the task's class.
QCoro::Task<> PrintQueue::printReceipt(PrintTaskPtr task)
{
    if (!task)
        co_return;
    QPointer<PrintQueue> self(this);
    if (!task->error.isEmpty()) {
        if (_w.view)
            _w.view->showMessage(orderMessage(*task, task->error));
        if (task->error != kNoTbai) {
            // Dropped: nothing printed, no callback.
            _w.sync.printDone(*task);
            co_return;
        }
    }

    // Say this task gets 7. A cancel raises `_job` to 8, and when the broken-off print returns, 7
    // no longer matches and its outcome is dropped.
    const quint64 job = ++_job;
    const std::optional<PosConfig> &config = _w.restaurant.posConfig();
    // An empty value means no configuration is loaded, which stays distinct from a configured
    // delay of 0.
    const std::optional<qint64> delay
        = config ? std::optional<qint64>(config->printerDisconnectDelay) : std::nullopt;
    const bool online = task->isOnline;
    // The cancel ends this task's connection only, never that of a job
    // printing beside it (a test page).
    const PrintJobPtr printJob = PrintJob::create();
    if (online && _w.view) {
        _w.view->showProgress(tr("Printing"), [this, self, task, job, delay, printJob] {
            fireAndForget(_w.helper.cancel(printJob, delay), u"PrintQueue disconnect"_s);
            if (!self || job != _job)
                return;
            // Raised before the task is finished here, so that the error from the closed
            // connection does not finish it a second time.
            ++_job;
            finish(task, false, orderMessage(*task, u"print_cancelled"_s));
        });
    }

    // Runs one print job; its outcome counts only while it is still the
    // current job of a queue that still exists.
    const auto runJob
        = [self, job, this](QCoro::Task<> printing) -> QCoro::Task<std::optional<std::exception_ptr>> {
        // The result has three cases: no value when the outcome no longer counts, a null pointer
        // inside for success, and a set pointer for failure. Callers therefore test `!outcome`
        // first and `*outcome` second.
        std::exception_ptr error;
        try {
            co_await std::move(printing);
        } catch (...) {
            error = std::current_exception();
        }
        if (!self || job != _job)
            co_return std::nullopt;
        co_return std::optional<std::exception_ptr>(error);
    };
    const auto failureText = [](const std::exception_ptr &error) { return codeOf(error); };
    const auto logFailure = [](const QString &what, const std::exception_ptr &error) {
        const QString code = codeOf(error);
        loge(what, code.isEmpty() ? u"not a printer failure"_s : code);
    };

    // Looked up for the task's own printer number; a drawer task uses it directly, a cash payment
    // further down as its first choice.
    const std::optional<PrinterSettings> drawer = _w.restaurant.getPrinterToOpenCashBox(task->printerNum);

    if (task->taskType == PrintTaskType::cashDrawer) {
        // No printer with a drawer: the task ends without a message.
        if (!drawer) {
            finish(task, false);
            co_return;
        }
        const auto outcome = co_await runJob(_w.helper.openDrawer(*drawer, delay, printJob));
        if (!outcome)
            co_return;
        if (*outcome) {
            logFailure(u"openDrawer error"_s, *outcome);
            finish(task, false, errorMessage(failureText(*outcome)));
        } else {
            finish(task, false);
        }
        co_return;
    }

    const std::optional<PrinterSettings> printer = taskPrinter(task->printerNum);
    if (!printer) {
        // The printer went (switched off or removed in the settings) while the
        // ticket waited: a kitchen ticket's lines did not reach the kitchen,
        // so they are offered again, marked as failed, and the staff are told.
        auto *local = dynamic_cast<PrintTask *>(task.get());
        if (local && local->taskType == PrintTaskType::kitchen && !online) {
            const QString code = u"no_printer_chosen"_s;
            co_await setSentToPrint(*local, code);
            // The queue may have gone while the lines were marked, and `finish` uses its members.
            if (!self)
                co_return;
            finish(task, online, orderMessage(*task, code));
            co_return;
        }
        // Other tasks without a printer end quietly, with no message.
        finish(task, online);
        co_return;
    }
    // Lives in this coroutine's frame, so it stays valid through the waits of the print calls that
    // are given it.
    const PrintContext context
        = PrintContext::fromProvider(_w.restaurant, AppLocalizations::current(), _w.clock);

    if (auto *report = dynamic_cast<PrintTaskReport *>(task.get())) {
        // The cash shift report decides the kind; a report task without one must carry a couriers'
        // report, which is dereferenced below.
        const bool cash = report->cashShiftReport() != nullptr;
        QCoro::Task<> printing = cash
            ? _w.helper.printCashShiftReport(context, *printer, *report->cashShiftReport(), delay, printJob)
            : _w.helper.printCouriersReport(context, *printer, *report->couriersReport(), delay, printJob);
        const auto outcome = co_await runJob(std::move(printing));
        if (!outcome)
            co_return;
        if (*outcome) {
            logFailure(cash ? u"printCashShiftReport error"_s : u"printCouriersReport error"_s, *outcome);
            // The message names no order, as a report is not about a single one.
            finish(task, online, errorMessage(failureText(*outcome)));
        } else {
            finish(task, online);
        }
        co_return;
    }

    if (auto *kitchenOnline = dynamic_cast<PrintTaskOnline *>(task.get())) {
        // An online ticket is neither checked nor marked in the order engine; its outcome goes to
        // the staff alone.
        const auto outcome
            = co_await runJob(_w.helper.printReceipt(*printer, context, *kitchenOnline, delay, printJob));
        if (!outcome)
            co_return;
        if (*outcome) {
            logFailure(u"printReceipt error"_s, *outcome);
            finish(task, online, orderMessage(*task, failureText(*outcome)));
        } else {
            finish(task, online);
        }
        co_return;
    }

    auto *local = dynamic_cast<PrintTask *>(task.get());
    if (!local) {
        finish(task, online);
        co_return;
    }

    // A cash payment opens the drawer; a drawer on another printer gets a
    // task of its own, which runs after this one.
    if (paysInCash(*local)) {
        // Example: the task prints on printer 1, which opens no drawer, and the lookup gives
        // printer 3, so a drawer task for 3 is queued. If the lookup gives printer 1 itself, no
        // extra task is made. It is queued before printing, so a failed receipt does not hold the
        // drawer back.
        std::optional<PrinterSettings> drawerPrinter = drawer;
        if (!printer->openCashBox && !drawerPrinter)
            drawerPrinter = _w.restaurant.getPrinterToOpenCashBox();
        if (drawerPrinter && drawerPrinter->id != printer->id)
            _w.sync.addOrderToPrint(std::make_shared<PrintTask>(local->orderId, PrintTaskType::cashDrawer,
                PrintTaskOptions {.printerNum = drawerPrinter->id.value_or(0)}));
    }

    const bool kitchen = local->taskType == PrintTaskType::kitchen;
    // Only offline kitchen tickets keep marks on their lines. A reprint of all lines skips the
    // check below, which would otherwise remove the very lines it is meant to print again.
    const bool marks = kitchen && !online;
    if (marks && !local->isAll) {
        co_await checkOrderPrinted(*local);
        if (!self || job != _job)
            co_return;
        // Everything was printed before, or the check failed: no paper comes out, but the task
        // must still be finished so that its callback runs.
        if (local->items.isEmpty()) {
            finish(task, online);
            co_return;
        }
    }

    const auto outcome
        = co_await runJob(_w.helper.printReceiptOffline(*printer, context, *local, kitchen, delay, printJob));
    if (!outcome)
        co_return;
    if (*outcome) {
        logFailure(u"printReceiptOffline error"_s, *outcome);
        const QString code = codeOf(*outcome);
        if (marks) {
            // The lines are marked before `finish` reports the task done, so the callback already
            // finds them offered again.
            co_await setSentToPrint(*local, code);
            // The job number needs no check here: `marks` excludes online tasks, and only those
            // have a cancel dialog that could have finished this one.
            if (!self)
                co_return;
            if (code == u"print_unconfirmed"_s) {
                // Perhaps printed: a passing message could go unseen, and a
                // resend then prints the food twice.
                finish(task, online);
                if (_w.view)
                    _w.view->showNote({.orderId = local->orderId,
                        .tableId = local->order ? local->order->tableId : QString(),
                        .text = orderMessage(*task, code)});
                co_return;
            }
        }
        finish(task, online, orderMessage(*task, failureText(*outcome)));
        co_return;
    }
    // A kitchen ticket marks its lines, another local document its order, and an online task
    // neither. A failure to mark shows its own message inside `mark`, and the task still ends as
    // printed.
    if (marks)
        co_await setPrinted(*local);
    else if (!online)
        co_await setOrderPrinted(*local);
    if (!self)
        co_return;
    finish(task, online);
}

} // namespace quelby
