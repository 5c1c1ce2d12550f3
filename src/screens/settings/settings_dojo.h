#pragma once

#include "models/api/dojo_terminal.h"
#include "models/pos_params.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;

namespace quelby {

class FormDropdown;
class ProviderTree;
class SettingsBlock;

// The card-terminal block: which of the restaurant's Dojo terminals this
// till uses ("dojo_terminal", kept per restaurant on the device). A stored
// terminal the server no longer lists is cleared when the block loads.
class SettingsDojo : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kTerminal = QStringLiteral("dojo_terminal");

    // The restaurant's terminals as the server lists them.
    using TerminalSource = std::function<QCoro::Task<QList<DojoTerminal>>(QString restaurantId)>;

    // Without a source the terminals come from the server.
    explicit SettingsDojo(ProviderTree &providers, TerminalSource source = {}, QWidget *parent = nullptr);

    // The row that keeps `tid` as the card terminal of one restaurant.
    static PosParams terminalChoice(const QString &restaurantId, const QString &tid);

    // The restaurant the block was loaded for, empty before its load.
    const QString &restaurantId() const { return _restaurantId; }
    bool isBusy() const { return _busy; }
    bool loadFailed() const { return _loadFailed; }
    const QList<DojoTerminal> &terminals() const { return _terminals; }
    const std::optional<PosParams> &stored() const { return _stored; }
    QLabel *message() const { return _message; }
    FormDropdown *dropdown() const { return _dropdown; }

private:
    QCoro::Task<> _loadTerminals();
    QCoro::Task<> _changeDojoTerminal(QString tid);
    void refresh();
    static QString signedInRestaurant();

    ProviderTree &_providers;
    TerminalSource _source;
    QString _restaurantId;
    QList<DojoTerminal> _terminals;
    bool _busy = false;
    bool _loadFailed = false;
    std::optional<PosParams> _stored;

    SettingsBlock *_block;
    QStackedWidget *_body;
    QLabel *_message;
    FormDropdown *_dropdown;
};

} // namespace quelby
