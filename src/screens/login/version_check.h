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

// The first step of a sign-in for the online waiter mode: the terminal must be
// online, the server not in maintenance, and the installed version still
// supported. Passing calls onOk(false); "Continue offline", offered where the
// local point-of-sale mode can still work, calls onOk(true). Every failure is
// shown with its way on: "retry"/"Try again or" and "Continue offline", or
// nothing but the message when the terminal must not go on.
class VersionCheck : public QWidget
{
    Q_OBJECT
public:
    struct State
    {
        bool loading = true; // a check is running
        bool blocked = false; // no "Continue offline"; the retry reads "retry"
        bool maintenance = false;
        bool update = false; // the installed version is below a minimum
        bool error = false; // the check failed
        bool online = true; // the last internet check succeeded
        bool passed = false; // the check passed and onOk was called
        bool operator==(const State &) const = default;
    };

    VersionCheck(AppContext &context, ProviderTree &providers, std::function<void(bool offline)> onOk,
        QWidget *parent = nullptr);

    const State &state() const { return _state; }
    // Runs the check again, as the retry button does; nothing while one runs.
    void retry();

    Loader *loader() const { return _loader; }
    QLabel *internetMessage() const { return _internet; }
    QLabel *technicalMessage() const { return _technical; }
    QLabel *updateMessage() const { return _update; }
    BigButton *retryButton() const { return _retry; }
    BigButton *offlineButton() const { return _offline; }

signals:
    // A check ended, whatever its outcome.
    void checkFinished();

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> checkVersion();
    // Blocked when there is no session bound to a restaurant to go on with.
    bool noRestaurantSession() const;
    void finish(const State &state);
    void redraw();
    void retranslate();

    AppContext &_context;
    ProviderTree &_providers;
    std::function<void(bool)> _onOk;
    State _state;
    bool _running = false;
    Loader *_loader;
    QLabel *_internet;
    QLabel *_technical;
    QLabel *_update;
    BigButton *_retry;
    BigButton *_offline;
};

} // namespace quelby
