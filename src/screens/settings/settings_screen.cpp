#include "screens/settings/settings_screen.h"

#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/settings/settings_bar.h"
#include "screens/settings/settings_dojo.h"
#include "screens/settings/settings_printers.h"
#include "screens/settings/settings_row.h"
#include "screens/settings/settings_scanner.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"

#include <QPointer>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace quelby {

namespace {

constexpr int kPadding = 16;

} // namespace

SettingsScreen::SettingsScreen(
    AppContext &, ProviderTree &providers, SettingsDojo::TerminalSource terminals, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _terminals(std::move(terminals))
{
    QPointer<SettingsScreen> self(this);
    _bar = new SettingsBar({}, [self] {
        if (self) {
            if (Navigator *navigator = Navigator::of(self))
                navigator->pop();
        }
    });
    _printers = new SettingsPrinters(providers);
    _scanner = new SettingsScanner(providers);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _rows = new QWidget;
    auto *rows = new QVBoxLayout(_rows);
    rows->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    rows->setSpacing(kPadding);
    rows->addWidget(new SettingsRow({_printers, _scanner}));
    rows->addStretch();
    scroll->setWidget(_rows);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_bar);
    layout->addWidget(scroll, 1);

    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &SettingsScreen::updateDojo);
    connect(&providers.session(), &SessionProvider::changed, this, &SettingsScreen::updateDojo);
    followLanguage(this, [this] { _bar->setTitle(tr("Settings")); });
    updateDojo();
}

bool SettingsScreen::showsDojo() const
{
    // Only the signed-in restaurant's own record decides: right after a
    // sign-in elsewhere the cached one is still the previous restaurant's.
    const std::optional<PosRestaurant> &restaurant = _providers.restaurant().restaurant();
    const std::optional<PosSession> &session = SessionProvider::session();
    if (!restaurant || !restaurant->dojoEnabled || !session || session->restaurantId != restaurant->id)
        return false;
    // The waiter signed in with a PIN, else the session's own user.
    std::optional<Role> role;
    if (const std::optional<PosUser> &waiter = SessionProvider::waiter())
        role = waiter->roleId;
    else if (const std::optional<PosSession> &session = SessionProvider::session())
        role = session->roleId;
    return role == Role::owner || role == Role::manager;
}

void SettingsScreen::updateDojo()
{
    // Building the block reads the providers, which may notify at once: a
    // call made meanwhile would build a second block. The loop below looks
    // again once the block stands.
    if (_updatingDojo) {
        _dojoAskedAgain = true;
        return;
    }
    const QScopedValueRollback guard(_updatingDojo, true);
    do {
        _dojoAskedAgain = false;
        // A block loaded for another restaurant lists none of this one's
        // terminals: it goes, and the signed-in restaurant gets its own.
        const std::optional<PosSession> &session = SessionProvider::session();
        if (_dojo && (!session || _dojo->restaurantId() != session->restaurantId))
            applyDojo(false);
        applyDojo(showsDojo());
    } while (_dojoAskedAgain);
}

void SettingsScreen::applyDojo(bool shown)
{
    if (shown == (_dojoRow != nullptr))
        return;
    auto *rows = static_cast<QVBoxLayout *>(_rows->layout());
    if (shown) {
        _dojo = new SettingsDojo(_providers, _terminals);
        _dojoRow = new SettingsRow({_dojo});
        rows->insertWidget(1, _dojoRow);
    } else {
        _dojoRow->hide();
        rows->removeWidget(_dojoRow);
        _dojoRow->deleteLater();
        _dojoRow = nullptr;
        _dojo = nullptr;
    }
}

} // namespace quelby
