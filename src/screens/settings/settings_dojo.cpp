#include "screens/settings/settings_dojo.h"

#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "network/dojo_api.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/settings/settings_block.h"
#include "screens/settings/settings_failure.h"
#include "widget/follow_language.h"
#include "widget/form_dropdown.h"
#include "widget/loader.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

SettingsDojo::SettingsDojo(ProviderTree &providers, TerminalSource source, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _source(source ? std::move(source) : TerminalSource(&DojoApi::listDojoTerminals))
{
    // The provider's name, the same in every language.
    QLabel *title = Theme::label(u"Dojo"_s, 17, Theme::text);

    _body = new QStackedWidget;
    _body->addWidget(new Loader);
    _message = Theme::label({}, 16, Theme::text);
    _message->setWordWrap(true);
    _message->setContentsMargins(12, 12, 12, 12);
    _message->setMinimumHeight(48);
    _body->addWidget(_message);
    auto *choice = new QWidget;
    auto *column = new QVBoxLayout(choice);
    column->setContentsMargins(12, 4, 12, 12);
    _dropdown = new FormDropdown(
        {.label = tr("Select terminal"), .onChanged = [this](const QVariant &value) {
             fireAndForget(_changeDojoTerminal(value.toString()), u"SettingsDojo _changeDojoTerminal"_s);
         }});
    column->addWidget(_dropdown);
    _body->addWidget(choice);

    _block = new SettingsBlock(title, _body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_block);
    followLanguage(this, [this] {
        _dropdown->caption()->setText(tr("Select terminal"));
        refresh();
    });
    fireAndForget(_loadTerminals(), u"SettingsDojo _loadTerminals"_s);
}

void SettingsDojo::refresh()
{
    if (_terminals.isEmpty()) {
        _body->setCurrentIndex(_busy ? 0 : 1);
        _message->setText(
            _loadFailed ? tr("Unable to load terminal list") : tr("Dojo terminal list is empty"));
        return;
    }
    _body->setCurrentIndex(2);
    QList<DropdownEntry> entries {{.value = QString(), .text = tr("Please select")}};
    for (const DojoTerminal &terminal : std::as_const(_terminals))
        entries.append({.value = terminal.tid, .text = terminal.tid});
    _dropdown->setItems(entries);
    _dropdown->setValue(_stored ? _stored->value : QString());
    _dropdown->setEnabled(!_busy);
}

PosParams SettingsDojo::terminalChoice(const QString &restaurantId, const QString &tid)
{
    PosParams param;
    param.name = PosParams::restaurantRowName(kTerminal, restaurantId);
    param.restaurantId = restaurantId;
    param.type = PosParams::kPlain;
    param.value = tid;
    return param;
}

QString SettingsDojo::signedInRestaurant()
{
    const std::optional<PosSession> &session = SessionProvider::session();
    return session ? session->restaurantId : QString();
}

QCoro::Task<> SettingsDojo::_loadTerminals()
{
    QPointer<SettingsDojo> self(this);
    // The block belongs to the restaurant signed in now. Its cached record
    // counts only once it is that restaurant's: right after a sign-in
    // elsewhere it is still the previous one's until it reloads.
    const QString restaurantId = signedInRestaurant();
    const std::optional<PosRestaurant> &restaurant = _providers.restaurant().restaurant();
    _restaurantId = restaurantId;
    if (restaurantId.isEmpty() || !restaurant || restaurant->id != restaurantId || !restaurant->dojoEnabled) {
        refresh();
        co_return;
    }
    _busy = true;
    refresh();
    // A sign-in elsewhere while the list loads: nothing of this restaurant
    // is shown or stored in the other's block.
    const auto left = [&restaurantId, this] {
        if (signedInRestaurant() == restaurantId)
            return false;
        _busy = false;
        refresh();
        return true;
    };
    try {
        auto pending = _providers.restaurant().getParams(true);
        const QMap<QString, PosParams> params = co_await std::move(pending);
        if (!self || left())
            co_return;
        const auto stored = params.constFind(kTerminal);
        _stored = stored == params.constEnd() ? std::nullopt : std::optional<PosParams>(*stored);
        auto pending2 = _source(restaurantId);
        const QList<DojoTerminal> terminals = co_await std::move(pending2);
        if (!self || left())
            co_return;
        if (_stored) {
            const QString chosen = _stored->value;
            const bool listed = std::any_of(terminals.cbegin(), terminals.cend(),
                [&chosen](const DojoTerminal &terminal) { return terminal.tid == chosen; });
            // The choice is this restaurant's own. A device-wide value (kept
            // from before choices were per restaurant) becomes the choice of
            // the restaurant that lists it; another restaurant gets an empty
            // choice of its own and leaves that value to its restaurant.
            const bool deviceWide = _stored->restaurantId != restaurantId;
            if (!listed || deviceWide) {
                auto pending3 = _changeDojoTerminal(listed ? chosen : QString());
                co_await std::move(pending3);
                if (!self)
                    co_return;
            }
        }
        _terminals = terminals;
        _busy = false;
        refresh();
    } catch (const NetworkException &e) {
        loge(u"SettingsDojo _loadTerminals NetworkException"_s, e.toString());
        if (self) {
            _loadFailed = true;
            _busy = false;
            refresh();
        }
    } catch (const std::exception &e) {
        loge(u"SettingsDojo _loadTerminals error"_s, e);
        if (self) {
            _loadFailed = true;
            _busy = false;
            refresh();
            SnackBar::open(this, QString::fromUtf8(e.what()));
        }
    }
}

QCoro::Task<> SettingsDojo::_changeDojoTerminal(QString tid)
{
    QPointer<SettingsDojo> self(this);
    // The terminals listed are those of the restaurant the block was loaded
    // for. After a sign-in elsewhere they are none of the new restaurant's,
    // and the choice is refused rather than stored under either restaurant.
    const QString restaurantId = _restaurantId;
    if (restaurantId.isEmpty())
        co_return;
    if (signedInRestaurant() != restaurantId) {
        logi(u"SettingsDojo: terminal choice refused, made for another restaurant than the one signed in"_s);
        refresh();
        co_return;
    }
    _busy = true;
    refresh();
    // Kept for this restaurant only: choosing here never changes the terminal
    // another restaurant signed in on this device uses.
    const PosParams param = terminalChoice(restaurantId, tid);
    std::optional<PosParams> answered;
    auto storing
        = [](RestaurantProvider &provider, PosParams p, std::optional<PosParams> &out) -> QCoro::Task<> {
        auto pending4 = provider.saveParam(std::move(p));
        out = co_await std::move(pending4);
    };
    QCoro::Task<bool> running = SettingsFailure::run(this, u"SettingsDojo _changeDojoTerminal"_s,
        storing(_providers.restaurant(), param, answered), [self] {
            self->_busy = false;
            self->refresh();
        });
    const bool ok = co_await std::move(running);
    if (!ok || !self)
        co_return;
    if (answered)
        _stored = answered;
    _busy = false;
    refresh();
}

} // namespace quelby
