#pragma once

#include "models/pos_params.h"

#include <QCoroTask>
#include <QWidget>

class QCheckBox;
class QLabel;
class QStackedWidget;

namespace quelby {

class FormDropdown;
class ProviderTree;
class SettingsBlock;
class SettingsSwitch;

// The barcode scanner block: its on/off switch ("scanner_enabled") and how
// its keystrokes are read ("scanner": key-down events, a timer and the
// timer's buffer). Every change is stored at once.
class SettingsScanner : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kEnabled = QStringLiteral("scanner_enabled");
    static inline const QString kScanner = QStringLiteral("scanner");

    explicit SettingsScanner(ProviderTree &providers, QWidget *parent = nullptr);

    bool isOn() const { return _on; }
    bool isBusy() const { return _loading || _saving; }
    const PosParams &scanner() const { return _scanner; }

    SettingsBlock *block() const { return _block; }
    SettingsSwitch *toggle() const { return _switch; }
    QCheckBox *keyDownBox() const { return _keyDown; }
    QCheckBox *timerBox() const { return _timer; }
    FormDropdown *bufferDropdown() const { return _buffer; }

private:
    QCoro::Task<> _load();
    QCoro::Task<> _scannerToggled(bool on);
    QCoro::Task<> _toggleValue(QString key);
    QCoro::Task<> _changeBufferDuration(qint64 milliseconds);
    // True when stored.
    QCoro::Task<bool> _saveParam(PosParams parameter);
    // The scanner's details to change: the stored ones, else the defaults.
    JsonObject editableDetails() const;
    void refresh();

    ProviderTree &_providers;
    bool _loading = false;
    bool _saving = false;
    bool _on = false;
    PosParams _scanner;

    SettingsBlock *_block;
    QLabel *_title;
    SettingsSwitch *_switch;
    QStackedWidget *_body;
    QCheckBox *_keyDown;
    QCheckBox *_timer;
    FormDropdown *_buffer;
};

} // namespace quelby
