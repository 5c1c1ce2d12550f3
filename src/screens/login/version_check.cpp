/*
 * Checks that the terminal is online and that its version and the server's state allow a sign-in,
 * then shows the outcome or calls _onOk. retry starts checkVersion, and _running keeps a second
 * check from overlapping the first. The check gathers its result in a local State and hands it to
 * finish, which stores it, redraws and emits checkFinished. redraw and retranslate work from
 * _state, whose blocked flag decides whether going on offline is offered.
 */
#include "screens/login/version_check.h"

#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "helpers/semantic_version.h"
#include "network/app_config_api.h"
#include "providers/provider_tree.h"
#include "services/app_context.h"
#include "sync/sync_provider.h"
#include "widget/big_button.h"
#include "widget/loader.h"
#include "widget/theme.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

QLabel *message()
{
    auto *label = Theme::label(QString(), 18, Theme::text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

VersionCheck::VersionCheck(
    AppContext &context, ProviderTree &providers, std::function<void(bool offline)> onOk, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _onOk(std::move(onOk))
    , _loader(new Loader)
    , _internet(message())
    , _technical(message())
    , _update(message())
    , _retry(new BigButton(QString(), [this] { retry(); }))
    , _offline(new BigButton(QString(), [this] {
        // The owner may drop this step in the callback.
        const auto onOk = _onOk;
        if (onOk)
            onOk(true);
    }))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(_loader, 0, Qt::AlignHCenter);
    layout->addWidget(_internet);
    layout->addWidget(_technical);
    layout->addWidget(_update);
    layout->addWidget(_retry);
    layout->addWidget(_offline);
    retranslate();
    redraw();
    // Once the owner has placed the step, so that a quick answer never calls
    // back into an owner still being built.
    QTimer::singleShot(0, this, &VersionCheck::retry);
}

void VersionCheck::retry()
{
    if (_running)
        return;
    fireAndForget(checkVersion(), u"VersionCheck _checkVersion"_s);
}

bool VersionCheck::noRestaurantSession() const
{
    const std::optional<PosSession> &session = _providers.sync().session();
    return !session || session->restaurantId.isEmpty();
}

QCoro::Task<> VersionCheck::checkVersion()
{
    logd(u"VersionCheck _checkVersion"_s);
    // The step may be deleted during either wait, so self is tested after each one before a member
    // is touched.
    QPointer<VersionCheck> self(this);
    // Set before the first wait, so that another press of the retry button returns at once; finish
    // clears it.
    _running = true;
    _state = State {};
    redraw();

    // Built apart from _state, so the loader stays on show until finish puts the complete result
    // in its place.
    State outcome {.loading = false};
    bool passed = false;
    try {
        QCoro::Task<bool> checking = _providers.sync().checkOnline();
        const bool online = co_await std::move(checking);
        if (!self)
            co_return;
        if (!online) {
            // Being offline is not counted as an error: the internet message shows without the
            // technical one.
            outcome.online = false;
            outcome.blocked = noRestaurantSession();
            finish(outcome);
            co_return;
        }
        QCoro::Task<AppConfig> loading = AppConfigApi::loadAppConfig();
        const AppConfig config = co_await std::move(loading);
        if (!self)
            co_return;
        const SemanticVersion minVersion = SemanticVersion::parse(config.minVersion);
        const SemanticVersion minCritical = SemanticVersion::parse(config.minCriticalVersion);
        const SemanticVersion installed = SemanticVersion::parse(_context.packageInfo().version());
        // The order of the tests decides which message wins: a critical
        // version over maintenance, maintenance over a plain warning.
        if (installed < minCritical) {
            outcome.update = true;
            outcome.blocked = true;
        } else if (config.underConstruction) {
            outcome.maintenance = true;
            outcome.blocked = true;
        } else if (installed < minVersion) {
            // Not blocked, so the message comes with "Continue offline". With a critical minimum
            // of 2.0.0 and a minimum of 2.5.0, and no maintenance, version 1.9.0 is blocked above,
            // 2.3.0 lands here and 2.5.0 passes.
            outcome.update = true;
        } else {
            passed = true;
        }
    } catch (const NetworkException &e) {
        loge(u"VersionCheck _checkVersion NetworkException"_s, e);
        outcome.error = true;
    } catch (const std::exception &e) {
        loge(u"VersionCheck _checkVersion error"_s, e);
        outcome.error = true;
    }
    // An exception from either wait skips the tests inside the try block, so the widget is tested
    // once more.
    if (!self)
        co_return;
    // After an error the offline way stays open while the sync provider reports the terminal
    // online. Otherwise it takes a session with a restaurant, as in the offline case above.
    if (outcome.error)
        outcome.blocked = _providers.sync().isOnline() ? false : noRestaurantSession();
    outcome.passed = passed;
    finish(outcome);
    if (passed) {
        // The owner drops this step when it goes on, so nothing of it is
        // touched after the call.
        const auto onOk = _onOk;
        if (onOk)
            onOk(false);
    }
}

void VersionCheck::finish(const State &state)
{
    _state = state;
    // Cleared before the signal, so a slot of checkFinished can start the next check with retry.
    _running = false;
    redraw();
    emit checkFinished();
}

void VersionCheck::redraw()
{
    const State &s = _state;
    // A passed check hides the loader, the messages and the buttons alike.
    const bool shows = !s.loading && !s.passed;
    _loader->setVisible(s.loading);
    _internet->setVisible(shows && !s.online);
    _technical->setVisible(shows && (s.maintenance || s.error));
    _update->setVisible(shows && s.update);
    // Maintenance and version verdicts offer no retry; only a missing connection or a failed check
    // does.
    _retry->setVisible(shows && (!s.online || s.error));
    _offline->setVisible(shows && !s.blocked);
    // The retry button's text depends on _state.blocked, so the texts are set again with each new
    // state.
    retranslate();
}

void VersionCheck::retranslate()
{
    _internet->setText(tr("Problem with internet connection..."));
    _technical->setText(tr("Sorry, we have technical problems right now. Please come back a bit later."));
    _update->setText(tr("Please update the app to a newer version, this version is no longer supported"));
    // "Try again or" reads on into the "Continue offline" button below it, so it is used only when
    // that button may show.
    _retry->setText(_state.blocked ? tr("retry") : tr("Try again or"));
    _offline->setText(tr("Continue offline"));
}

void VersionCheck::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quelby
