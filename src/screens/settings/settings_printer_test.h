#pragma once

#include "models/printer_settings.h"
#include "printer/print_job.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QToolButton;

namespace quelby {

class ProviderTree;

// The test-print button of a printer line: prints the test page on that
// printer behind a progress dialog whose "Cancel" drops the connection.
// Enabled while its printer is switched on and no test of it runs.
class SettingsPrinterTest : public QWidget
{
    Q_OBJECT
public:
    SettingsPrinterTest(
        ProviderTree &providers, PrinterSettings printer, bool enabled, QWidget *parent = nullptr);

    // The line shows another state of its printer.
    void setPrinter(const PrinterSettings &printer, bool enabled);
    bool isPrinting() const { return _printing; }
    QToolButton *button() const { return _button; }

    // Where the settings pages print the test page and drop its connection:
    // one place, so the road of the documents can change without touching
    // the button.
    // The cancel ends the test page of `job` only, never another job
    // printing meanwhile.
    static QCoro::Task<> printTestPage(
        PrinterSettings printer, std::optional<qint64> delayMs, PrintJobPtr job);
    static void cancelTestPage(PrintJobPtr job, std::optional<qint64> delayMs);

    // The message of a print error code; any other code gets the general one.
    static QString errorMessage(const QString &code);

private:
    void _printerPrint();
    QCoro::Task<> print(PrinterSettings printer, std::optional<qint64> delayMs, quint64 run, PrintJobPtr job);
    void refresh();

    ProviderTree &_providers;
    PrinterSettings _printer;
    bool _enabled;
    bool _printing = false;
    // The running test's ticket: bumping it drops its outcome.
    quint64 _run = 0;
    QToolButton *_button;
};

} // namespace quelby
