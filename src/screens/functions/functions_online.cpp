/*
 * Reads the restaurant's settings when the widget is built and lets one tile flip
 * enableCardPayment in them. Both coroutines change _busy and _settings, then call refresh(),
 * which derives the tile's label, icon, mark and action from those two. A successful save ends in
 * a new read, so the tile is redrawn from the server's answer and not from the value sent. Each
 * coroutine holds a QPointer, because the widget may be deleted while a request is under way.
 */
#include "screens/functions/functions_online.h"

#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "network/settings_api.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/functions/function_item.h"
#include "screens/login/step_failure.h"
#include "screens/network_failure.h"
#include "widget/follow_language.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

FunctionsOnline::FunctionsOnline(ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _title(Theme::label(QString(), 18, Theme::text))
    , _tile(new FunctionItem({}))
{
    _title->setFont(Theme::font(18, QFont::Bold));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(_title);
    layout->addWidget(_tile);
    followLanguage(this, [this] { refresh(); });
    fireAndForget(loadSettings(), u"FunctionsOnline _loadSettings"_s);
}

void FunctionsOnline::refresh()
{
    _title->setText(tr("Online ordering"));
    // With nothing read yet, _busy tells a first read still running from one that ended without a
    // result.
    if (!_settings) {
        _tile->setLabel(tr("Online ordering"));
        _tile->setAction({});
        if (_busy) {
            _tile->setIconLook(u"checkbox_empty"_s, Theme::grey);
            _tile->setEndMark(FunctionItem::EndMark::busy);
        } else {
            _tile->setIconLook(u"checkbox_half"_s, Theme::redLight, 0.5);
            _tile->setEndMark(FunctionItem::EndMark::warning);
        }
        return;
    }
    const bool enabled = _settings->enableCardPayment;
    _tile->setLabel(enabled ? tr("Disable online ordering") : tr("Enable online ordering"));
    _tile->setIconLook(enabled ? u"checkbox_ticked"_s : u"checkbox_crossed"_s, enabled ? Theme::red : Theme::redLight);
    _tile->setEndMark(_busy ? FunctionItem::EndMark::busy : FunctionItem::EndMark::none);
    // The action holds the state drawn on the tile, so a tap asks for its opposite: a tile drawn
    // with enabled true calls save(false).
    if (_busy)
        _tile->setAction({});
    else
        _tile->setAction([this, enabled] { fireAndForget(save(!enabled), u"FunctionsOnline _save"_s); });
}

QCoro::Task<> FunctionsOnline::loadSettings()
{
    QPointer<FunctionsOnline> shown(this);
    _busy = true;
    _loadFailed = false;
    refresh();
    const std::optional<PosRestaurant> &restaurant = _providers.restaurant().restaurant();
    const QString id = restaurant ? restaurant->id : QString();
    std::optional<Settings> read;
    try {
        read = co_await SettingsApi::getSettings(id);
    } catch (const NetworkException &e) {
        loge(u"FunctionsOnline _loadSettings NetworkException"_s, e.toString());
    } catch (const std::exception &e) {
        loge(u"FunctionsOnline _loadSettings error"_s, QString::fromUtf8(e.what()));
    }
    if (!shown)
        co_return;
    // Both handlers above only log, so an empty read is the sign of failure. It leaves an earlier
    // _settings in place, and the tile then keeps its switch.
    if (read)
        _settings = read;
    else
        _loadFailed = true;
    _busy = false;
    refresh();
}

QCoro::Task<> FunctionsOnline::save(bool enabled)
{
    // A tap arriving during a request is dropped, as is one before any settings were read, since
    // there would be nothing to copy below.
    if (_busy || !_settings)
        co_return;
    QPointer<FunctionsOnline> shown(this);
    _busy = true;
    refresh();
    // The whole settings object is sent with one field changed. Working on a copy keeps _settings
    // at the last state read if the write fails.
    Settings changed = *_settings;
    changed.enableCardPayment = enabled;
    // The exception is carried out of the handler because co_await is not allowed inside a catch
    // block, and one of the paths below has to await a new read.
    std::exception_ptr failure;
    try {
        co_await SettingsApi::updateSettings(changed.toJson());
    } catch (...) {
        failure = std::current_exception();
    }
    bool mayHaveHappened = false;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            mayHaveHappened = NetworkFailure::mayHaveArrived(e);
        }
    }
    if (mayHaveHappened) {
        // The server may have switched it although no readable answer says
        // so: the setting is read again, so the tile shows what the server
        // holds, and the staff are told until they close the message.
        loge(u"FunctionsOnline _save: the change may have happened"_s);
        if (!shown)
            co_return;
        _busy = false;
        NetworkFailure::tellMayHaveHappened(this, &FunctionsOnline::unconfirmedText);
        co_await loadSettings();
        co_return;
    }
    if (failure) {
        // The failure is reported even when the widget is gone; only the tile and the message need
        // it alive.
        const QString text = reportStepFailure(u"FunctionsOnline _save"_s, failure, true);
        if (shown) {
            _busy = false;
            refresh();
            SnackBar::open(this, text);
        }
        co_return;
    }
    if (shown)
        co_await loadSettings();
}

QString FunctionsOnline::unconfirmedText()
{
    return tr("The server did not confirm the change; it may have taken it. The button shows what the server "
              "holds now");
}

} // namespace quelby
