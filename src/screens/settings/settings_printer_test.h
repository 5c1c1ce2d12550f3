#pragma once

#include "models/printer_settings.h"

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
    static QCoro::Task<> printTestPage(PrinterSettings printer, std::optional<qint64> delayMs);
    static void cancelTestPage(std::optional<qint64> delayMs);

    // The message of a print error code; any other code gets the general one.
    static QString errorMessage(const QString &code);

private:
    void _printerPrint();
    QCoro::Task<> print(PrinterSettings printer, std::optional<qint64> delayMs, quint64 run);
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
