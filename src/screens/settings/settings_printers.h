#pragma once

#include "models/printer_settings.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace quelby {

class ProviderTree;
class SettingsPrinterTest;
class SettingsSwitch;

// The printers block of the settings screen: one line per configured
// printer with its on/off switch and test button, and the add button. A
// printer is switched on from its form on the printer page, which a tap on
// its name or its switch opens.
class SettingsPrinters : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsPrinters(ProviderTree &providers, QWidget *parent = nullptr);

    const QList<PrinterSettings> &printers() const { return _printers; }
    bool isLoading() const { return _loading; }
    bool isBusy() const { return _busy; }

    QToolButton *addButton() const { return _add; }
    // The parts of the line of a printer; null when it is not listed.
    QPushButton *nameOf(qint64 id) const;
    SettingsSwitch *switchOf(qint64 id) const;
    SettingsPrinterTest *testOf(qint64 id) const;

private:
    struct Line
    {
        QWidget *row = nullptr;
        QPushButton *name = nullptr;
        SettingsSwitch *toggle = nullptr;
        SettingsPrinterTest *test = nullptr;
    };

    QCoro::Task<> _loadPrinter(bool forced = false);
    QCoro::Task<> _printerToggled(bool on, qint64 id);
    void _printerSettingsMore(qint64 id, std::optional<bool> turnOn);
    QCoro::Task<> _printerAdd();
    void refresh();
    void retranslate();

    ProviderTree &_providers;
    QList<PrinterSettings> _printers;
    bool _loading = false;
    bool _busy = false;

    QLabel *_title;
    QToolButton *_add;
    QStackedWidget *_body;
    QVBoxLayout *_lines;
    QHash<qint64, Line> _lineOf;
};

} // namespace quelby
