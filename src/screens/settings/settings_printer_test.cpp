/*
 * Runs one test print at a time behind a loading dialog. A click takes a ticket from _run and
 * hands the same job to print() and to the dialog's cancel callback. Whichever of the two ends the
 * run first raises _run, so the other finds its ticket out of date and leaves the button and the
 * messages alone.
 */
#include "screens/settings/settings_printer_test.h"

#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "printer/print_queue.h"
#include "printer/print_receipt_helper.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "widget/assets.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quelby {

SettingsPrinterTest::SettingsPrinterTest(
    ProviderTree &providers, PrinterSettings printer, bool enabled, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _printer(std::move(printer))
    , _enabled(enabled)
    , _button(new QToolButton(this))
{
    _button->setIcon(Assets::icon(u"printer"_s, QSize(26, 26), Theme::main));
    _button->setIconSize(QSize(26, 26));
    _button->setFixedSize(48, 40);
    _button->setAutoRaise(true);
    _button->setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_button);
    connect(_button, &QToolButton::clicked, this, &SettingsPrinterTest::_printerPrint);
    refresh();
}

void SettingsPrinterTest::setPrinter(const PrinterSettings &printer, bool enabled)
{
    _printer = printer;
    _enabled = enabled;
    refresh();
}

void SettingsPrinterTest::refresh()
{
    _button->setEnabled(_enabled && !_printing);
}

QCoro::Task<> SettingsPrinterTest::printTestPage(
    PrinterSettings printer, std::optional<qint64> delayMs, PrintJobPtr job)
{
    return PrintReceiptHelper::instance().printTestReceipt(std::move(printer), delayMs, std::move(job));
}

void SettingsPrinterTest::cancelTestPage(PrintJobPtr job, std::optional<qint64> delayMs)
{
    fireAndForget(
        PrintReceiptHelper::instance().cancel(std::move(job), delayMs), u"SettingsPrinterTest disconnect"_s);
}

QString SettingsPrinterTest::errorMessage(const QString &code)
{
    // The same words as the print queue's messages, without an order prefix.
    return PrintQueue::errorMessage(code);
}

void SettingsPrinterTest::_printerPrint()
{
    if (_printing || !_printer.printer)
        return;
    // The first click makes _run 1 and keeps run = 1. A cancel raises _run to 2, so when print()
    // resumes it sees 2 != 1 and stops; the next click gets 3.
    const quint64 run = ++_run;
    _printing = true;
    refresh();
    std::optional<qint64> delay;
    if (const std::optional<PosConfig> &config = _providers.restaurant().posConfig())
        delay = config->printerDisconnectDelay;
    QPointer<SettingsPrinterTest> self(this);
    const PrintJobPtr job = PrintJob::create();
    // The dialog opens before print() starts: a QCoro task runs at once up to its first
    // suspension, so it could otherwise finish before there is a dialog to dismiss.
    loadingDialog(this, tr("Printing"), [self, run, delay, job] {
        // The job is cancelled even when the button is gone; only the steps after it need the
        // widget.
        cancelTestPage(job, delay);
        if (!self || self->_run != run)
            return;
        ++self->_run;
        self->_printing = false;
        self->refresh();
        SnackBar::open(self, errorMessage(u"print_cancelled"_s));
    });
    // print() gets its own copy of the printer, so a setPrinter() during the run does not change
    // what it prints.
    fireAndForget(print(_printer, delay, run, job), u"SettingsPrinterTest _printerPrint"_s);
}

QCoro::Task<> SettingsPrinterTest::print(
    PrinterSettings printer, std::optional<qint64> delayMs, quint64 run, PrintJobPtr job)
{
    QPointer<SettingsPrinterTest> self(this);
    // The dialog belongs to the navigator, which outlives this button.
    QPointer<Navigator> navigator(Navigator::of(this));
    QString failure;
    bool failed = false;
    try {
        auto pending = printTestPage(std::move(printer), delayMs, std::move(job));
        co_await std::move(pending);
    } catch (const PrintException &e) {
        loge(u"printTestReceipt failed"_s, e);
        failed = true;
        failure = e.code;
    } catch (const std::exception &e) {
        // These exceptions bring no code, which is why failed is kept apart from failure.
        loge(u"printTestReceipt failed"_s, e);
        failed = true;
    }
    // dismissLoadingDialog() knows no ticket, so a cancelled run has to return before it, or it
    // could close the dialog of a newer test. A destroyed button does not return here, as its
    // dialog still has to go.
    if (self && self->_run != run)
        co_return; // cancelled: the outcome is not shown
    if (navigator)
        dismissLoadingDialog(navigator);
    if (!self)
        co_return;
    ++self->_run;
    self->_printing = false;
    self->refresh();
    if (failed)
        SnackBar::open(self, errorMessage(failure));
}

} // namespace quelby
