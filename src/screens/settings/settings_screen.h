#pragma once

#include "screens/settings/settings_dojo.h"

#include <QWidget>

class QScrollArea;

namespace quelby {

class AppContext;
class ProviderTree;
class SettingsBar;
class SettingsPrinters;
class SettingsRow;
class SettingsScanner;

// "/settings": the device settings of the till: printers and barcode
// scanner, and the card terminal for an owner or a manager of a restaurant
// that has one.
class SettingsScreen : public QWidget
{
    Q_OBJECT
public:
    // Without a terminal source the card-terminal block asks the server.
    SettingsScreen(AppContext &context, ProviderTree &providers, SettingsDojo::TerminalSource terminals = {},
        QWidget *parent = nullptr);

    SettingsBar *bar() const { return _bar; }
    SettingsPrinters *printers() const { return _printers; }
    SettingsScanner *scanner() const { return _scanner; }
    // Null while the card-terminal row is not shown.
    SettingsDojo *dojo() const { return _dojo; }

private:
    // Whether the card-terminal row belongs on the screen now.
    bool showsDojo() const;
    void updateDojo();
    void applyDojo(bool shown);

    ProviderTree &_providers;
    SettingsDojo::TerminalSource _terminals;
    SettingsBar *_bar;
    SettingsPrinters *_printers;
    SettingsScanner *_scanner;
    QWidget *_rows;
    SettingsRow *_dojoRow = nullptr;
    SettingsDojo *_dojo = nullptr;
    bool _updatingDojo = false;
    bool _dojoAskedAgain = false;
};

} // namespace quelby
