#pragma once

#include "models/api/settings.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;

namespace quelby {

class FunctionItem;
class ProviderTree;

// The restaurant's online ordering switch: read from the server each time
// the menu opens, flipped with one tap. A failed read leaves a warning tile
// that takes no taps; a failed write keeps the last state read.
class FunctionsOnline : public QWidget
{
    Q_OBJECT
public:
    // Told when the switch got no readable answer.
    static QString unconfirmedText();
    explicit FunctionsOnline(ProviderTree &providers, QWidget *parent = nullptr);

    bool isBusy() const { return _busy; }
    bool loadFailed() const { return _loadFailed; }
    const std::optional<Settings> &settings() const { return _settings; }
    FunctionItem *tile() const { return _tile; }

    // Reads the switch (each time the menu opens).
    QCoro::Task<> loadSettings();

private:
    QCoro::Task<> save(bool enabled);
    void refresh();

    ProviderTree &_providers;
    std::optional<Settings> _settings;
    bool _busy = true;
    bool _loadFailed = false;
    QLabel *_title;
    FunctionItem *_tile;
};

} // namespace quelby
