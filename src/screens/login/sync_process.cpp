/*
 * Runs the synchronisation step of the sign-in, showing a loader meanwhile and a message with a
 * retry button when it cannot go on. The constructor and each change of the SyncProvider call
 * rebuild(), which asks for a start when no other run is under way. syncData() then brings
 * settings, restaurant and orders in this order and calls the callback at the end. The flags of
 * the widget keep a second run from being started by these changes.
 */
#include "screens/login/sync_process.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/login/step_failure.h"
#include "services/app_context.h"
#include "sync/sync_provider.h"
#include "widget/big_button.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/theme.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

SyncProcess::SyncProcess(
    AppContext &context, ProviderTree &providers, std::function<void()> onDone, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _onDone(std::move(onDone))
    , _loader(new Loader)
    , _message(Theme::label(QString(), 16, Theme::text))
    , _retry(new BigButton(QString(), [this] { startSync(); }))
{
    Q_UNUSED(context) // the step needs no platform service
    _message->setWordWrap(true);
    _message->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(_loader, 0, Qt::AlignHCenter);
    layout->addWidget(_message);
    layout->addWidget(_retry);
    followLanguage(this, [this] {
        _message->setText(tr("Sorry, we have technical problems right now. Please come back a bit later."));
        _retry->setText(tr("Try again"));
    });
    connect(&_providers.sync(), &SyncProvider::changed, this, &SyncProcess::rebuild);
    // Called once by hand, since the provider may have no change to announce and the start would
    // then wait for one.
    rebuild();
}

void SyncProcess::rebuild()
{
    const SyncProvider &sync = _providers.sync();
    // Syncing without _loading means the run belongs to someone else; the provider's next change
    // leads back here.
    if (!_loading && sync.isSyncing()) {
        // A periodic run is under way: wait for it to end.
        _loader->setVisible(true);
        _message->setVisible(false);
        _retry->setVisible(false);
        return;
    }
    // After a failed attempt isFirstSync() stays set, so changes of the provider do not start
    // another one; the retry button does.
    if (!_loading && !_done && !_startAsked && !sync.isFirstSync()) {
        _startAsked = true;
        // Started from the event loop, not inside the constructor or a signal. _startAsked keeps
        // further changes from queueing a second start, and the flags are tested again when the
        // timer fires.
        QTimer::singleShot(0, this, [this] {
            _startAsked = false;
            if (!_loading && !_done)
                startSync();
        });
    }
    _loader->setVisible(_loading || _startAsked);
    _message->setVisible(_error);
    _retry->setVisible(_error);
}

void SyncProcess::startSync()
{
    fireAndForget(syncData(), u"SyncProcess _syncData"_s);
}

QCoro::Task<> SyncProcess::syncData()
{
    logd(u"SyncProcess _syncData"_s);
    QPointer<SyncProcess> self(this);
    // Fetched into locals, so the run can finish after the widget has gone without reading its
    // members.
    SyncProvider &sync = _providers.sync();
    RestaurantProvider &restaurant = _providers.restaurant();
    const Clock &clock = _providers.clock();
    // Set before setFirstSync(), so that a rebuild() on the provider's change finds this run
    // already under way.
    _loading = true;
    _error = false;
    rebuild();
    sync.setFirstSync(true);

    std::optional<PosSync> lastSettings;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<PosSync>> reading = sync.getLastSync(PosSync::kSettings);
        lastSettings = co_await std::move(reading);
        // No recorded settings sync means a first run; the test below then stops at `first` and
        // does not read the empty lastSettings.
        const bool first = !lastSettings;
        // A download that fails without `first` only reports false: the
        // sign-in goes on with the settings the terminal has.
        if (first || clock.now().toMSecsSinceEpoch() - lastSettings->syncDate > kSettingsAgeMs) {
            QCoro::Task<bool> downloading = sync.syncSettings(first, true);
            co_await std::move(downloading);
        }
        if (!restaurant.restaurant()) {
            QCoro::Task<> loadingRestaurant = restaurant.getRestaurant();
            co_await std::move(loadingRestaurant);
        }
        QCoro::Task<bool> ordersSync = sync.syncOrders(first, true);
        co_await std::move(ordersSync);
        // Not awaited, so the upload does not hold up the sign-in.
        fireAndForget(sync.uploadLogFile(), u"SyncProcess uploadLogFile"_s);
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        reportStepFailure(u"SyncProcess _syncData"_s, failure, true);
        // With earlier settings the failure is only logged and the step counts as done. If
        // getLastSync() itself threw, lastSettings is empty and the retry is offered.
        if (!lastSettings) {
            // isFirstSync stays set: nothing else may synchronise until a
            // later attempt ends.
            if (self) {
                _loading = false;
                _error = true;
                rebuild();
            }
            co_return;
        }
    }
    // Cleared even when the widget has gone, so others may synchronise again, and while _loading
    // still holds, so a rebuild() on this change starts nothing.
    sync.setFirstSync(false);
    if (!self)
        co_return;
    _loading = false;
    _done = true;
    rebuild();
    // Last, because the owner may drop this widget in the callback.
    if (_onDone)
        _onDone();
}

} // namespace quelby
