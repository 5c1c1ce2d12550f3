#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;

namespace quelby {

class AppContext;
class BigButton;
class Loader;
class ProviderTree;

// The first synchronisation of the sign-in: before anyone picks a user it
// brings the terminal up to date for the signed-in restaurant (the settings
// when the last download is more than 8 hours old or missing, then the
// orders, then the log upload in the background). The engine's periodic runs
// hold off meanwhile. A terminal that downloaded the settings before goes on
// whatever fails; one that never did shows an apology and "Try again".
//
// It starts by itself once no synchronisation of the engine is running, and
// calls onDone once when the sign-in may go on.
class SyncProcess : public QWidget
{
    Q_OBJECT
public:
    // A settings download younger than this is not repeated.
    static constexpr qint64 kSettingsAgeMs = 28'800'000;

    SyncProcess(AppContext &context, ProviderTree &providers, std::function<void()> onDone,
        QWidget *parent = nullptr);

    bool loading() const { return _loading; }
    bool error() const { return _error; }

    Loader *loader() const { return _loader; }
    QLabel *message() const { return _message; }
    BigButton *retryButton() const { return _retry; }

private:
    // Follows the engine's state: waits while it synchronises, asks for a
    // start when it is idle, and shows the busy indicator or the error.
    void rebuild();
    QCoro::Task<> syncData();
    void startSync();

    ProviderTree &_providers;
    std::function<void()> _onDone;
    bool _loading = false;
    bool _error = false;
    bool _startAsked = false;
    bool _done = false;
    Loader *_loader;
    QLabel *_message;
    BigButton *_retry;
};

} // namespace quelby
