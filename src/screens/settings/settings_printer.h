#pragma once

#include "models/printer_settings.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace quelby {

class AppContext;
class FormDropdown;
class FormInput;
class PortSweep;
class ProviderTree;
class SettingsBlock;
class SettingsSwitch;

// The form of one configured printer: on/off, how the till reaches it (a
// network address found by sweeping the local network on the port, or the
// local printer utility), kitchen printer and stations, paper width, cash
// drawer, and delete. Changes are stored as they are made, once the printer
// has a connection; switching the form on only unlocks its controls.
class SettingsPrinter : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kUtilityPort = 31127;
    static constexpr int kListHeight = 220;

    SettingsPrinter(AppContext &context, ProviderTree &providers, qint64 id, std::optional<bool> turnOn = {},
        QWidget *parent = nullptr);
    ~SettingsPrinter() override;

    qint64 printerId() const { return _id; }
    const PrinterSettings &record() const { return _record; }
    bool isLoaded() const { return _loaded; }
    bool isOn() const { return _on; }
    bool isBusy() const { return _busy; }
    bool isSearching() const { return _searching; }
    PrinterType type() const { return _type; }
    const QStringList &found() const { return _found; }
    int foundCount() const { return _foundCount; }
    const QString &localAddress() const { return _localIp; }

    SettingsBlock *block() const { return _block; }
    SettingsSwitch *toggle() const { return _switch; }
    QToolButton *deleteButton() const { return _delete; }
    SettingsSwitch *kitchenSwitch() const { return _kitchen; }
    QList<QCheckBox *> stationBoxes() const { return _stationBoxes; }
    FormDropdown *paperDropdown() const { return _paper; }
    FormDropdown *typeDropdown() const { return _typeChoice; }
    FormInput *portInput() const { return _port; }
    QCheckBox *cashBoxCheck() const { return _cashBox; }
    QWidget *search() const { return _search; }
    QLabel *searchStatus() const { return _status; }
    QPushButton *searchButton() const { return _searchButton; }
    QLabel *countLabel() const { return _count; }
    QListWidget *foundList() const { return _list; }

private:
    QCoro::Task<> _loadPrinter();
    void _printerToggled(bool on);
    void _changePrinterType(PrinterType type);
    void _discoverWifiDevices();
    void _cancelScanning();
    void _selectPrinterWifi(const QString &address);
    void _selectPrinterUtility();
    void _storeConnection(PrinterType type, qint64 port);
    void _changeIsKitchen(bool kitchen);
    void _checkPrinterStation(qint64 stationId, bool ticked);
    void _changePaperSize(PrinterPaperSize size);
    void _changeOpenCashBox(bool open);
    // Stores the record only while the printer has a connection.
    void storeIfConnected();
    // A port typed for the connected printer's own type is the one the
    // printer is reached on once the typing ends (the field loses the focus
    // or Return is pressed): then it is stored, or, outside 1 to 65535, the
    // field shows the stored port again after "Incorrect port". Keystrokes
    // change nothing stored.
    void _storePort();
    bool portIsOwn() const;
    // Stores the record; one store at a time, a change made meanwhile is
    // stored after it. A `quiet` store leaves the form's controls enabled:
    // the tap that ended the typing of a port still does what it was aimed
    // at.
    QCoro::Task<> _savePrinter(bool quiet = false);
    void _deletePrinter();
    QCoro::Task<> deleteConfirmed();
    // Runs a save or a delete with the form busy; a failure is shown.
    QCoro::Task<> runBusy(QString step, QCoro::Task<> work);

    // The port field as a number: `fallback` (also put in the field) when
    // it is not a whole number; none, with "Incorrect port", when it is one
    // outside 1 to 65535.
    std::optional<qint64> portFromField(qint64 fallback);
    QList<PrinterType> offeredTypes() const;
    void rebuildStations();
    void refresh();
    void retranslate();

    AppContext &_context;
    ProviderTree &_providers;
    qint64 _id;
    std::optional<bool> _turnOn;

    PrinterSettings _record;
    bool _loaded = false;
    bool _on = false;
    PrinterType _type = PrinterType::wifi;
    bool _busy = false;
    // A store runs; another was asked for meanwhile.
    bool _storing = false;
    bool _storeAgain = false;
    bool _searching = false;
    QString _localIp;
    QStringList _found;
    int _foundCount = -1;
    PortSweep *_sweep;
    QList<qint64> _stationIds;

    SettingsBlock *_block;
    QLabel *_title;
    SettingsSwitch *_switch;
    QToolButton *_delete;
    QStackedWidget *_body;
    QLabel *_kitchenLabel;
    SettingsSwitch *_kitchen;
    QWidget *_stations;
    QGridLayout *_stationGrid;
    QList<QCheckBox *> _stationBoxes;
    FormDropdown *_paper;
    FormDropdown *_typeChoice;
    QWidget *_portRow;
    FormInput *_port;
    QCheckBox *_cashBox;
    QWidget *_search;
    QLabel *_status;
    QStackedWidget *_searchAction;
    QPushButton *_searchButton;
    QLabel *_local;
    QLabel *_count;
    QListWidget *_list;
};

} // namespace quelby
