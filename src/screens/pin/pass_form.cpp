#include "screens/pin/pass_form.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/login/step_failure.h"
#include "screens/login/user_dropdown.h"
#include "screens/pin/num_pad.h"
#include "screens/pin/pin_form.h"
#include "screens/start_frame.h"
#include "widget/dropdown_box.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
QCoro::Task<bool> refuse()
{
    co_return false;
}
} // namespace

PassForm::PassForm(
    AppContext &context, ProviderTree &providers, std::function<void()> onConfirmed, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _onConfirmed(std::move(onConfirmed))
    , _wide(new WideWatcher(this))
    , _loader(new Loader)
    , _message(Theme::label(QString(), 16, Theme::text))
    , _dropdown(new UserDropdown({}, {}, [this](const QString &id) { onUser(id); }))
    , _pad(new PinForm({}, [this](QString pin) { return checkPin(std::move(pin)); }))
{
    Q_UNUSED(context) // the form needs no platform service
    // The form stands on a dialog's white ground: the chooser keeps its outline.
    Theme::setStyleProperty(_dropdown->box(), "whiteOutline", false);
    _message->setWordWrap(true);
    _message->setAlignment(Qt::AlignCenter);
    // The column stands in the middle of the dialog, or of the page that
    // holds the form in a narrow window.
    _column = new QWidget;
    auto *layout = new QVBoxLayout(_column);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(_loader, 0, Qt::AlignHCenter);
    layout->addWidget(_message);
    layout->addWidget(_dropdown);
    layout->addWidget(_pad);
    layout->addStretch();
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(_column);
    row->addStretch();
    // Should a taller message or a larger font still overflow the dialog,
    // the rest is reached by scrolling rather than cut off.
    auto *scroll = new QScrollArea;
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    followLanguage(this, [this] {
        _message->setText(tr("Sorry, we have technical problems right now. Please come back a bit later."));
    });
    // In a wide window the form stands in its 450-high dialog: the chooser,
    // the squares and the four rows of keys fit there with keys 4/3 as wide
    // as high, so no key is below the dialog's edge.
    const auto fitColumn = [this] {
        _column->setFixedWidth(StartFrame::columnWidth(_wide->wide()));
        _pad->numPad()->setCompact(_wide->wide());
    };
    connect(_wide, &WideWatcher::wideChanged, this, fitColumn);
    fitColumn();
    refresh();
    fireAndForget(loadData(), u"PassForm _loadData"_s);
}

void PassForm::refresh()
{
    _loader->setVisible(_loading);
    _message->setVisible(_error);
    _dropdown->setVisible(!_loading && _users.size() > 1);
    _pad->setVisible(!_loading && !_userId.isEmpty());
}

void PassForm::setBusy(bool busy)
{
    _busy = busy;
    _pad->setBusy(busy);
}

QCoro::Task<> PassForm::loadData()
{
    logd(u"PassForm _loadData"_s);
    RestaurantProvider &restaurant = _providers.restaurant();
    QCoro::Task<bool> reading
        = readStaff(this, restaurant, u"PassForm _loadData"_s, _loading, _error, [this] { refresh(); });
    if (!co_await std::move(reading))
        co_return;

    // The restaurant the terminal works for; the session's while the cache
    // has not loaded it yet.
    QString restaurantId;
    if (restaurant.restaurant())
        restaurantId = restaurant.restaurant()->id;
    else if (SessionProvider::session())
        restaurantId = SessionProvider::session()->restaurantId;
    _users.clear();
    for (const PosUser &user : restaurant.waiters()) {
        if (!user.blockUser && !restaurantId.isEmpty() && user.restaurantIds.contains(restaurantId)
            && (user.roleId == Role::owner || user.roleId == Role::manager))
            _users.append(user);
    }
    _dropdown->setUsers(_users);
    _loading = false;
    if (_users.size() == 1)
        _userId = _users.first().id;
    _dropdown->setUserId(_userId);
    refresh();
}

void PassForm::onUser(const QString &userId)
{
    _userId = userId;
    refresh();
}

QCoro::Task<QString> PassForm::checkPin(QString pin)
{
    if (_busy)
        co_return QString(pin);
    setBusy(true);
    // Only an offered approver's PIN counts, whoever else's it matches.
    const bool approver = std::any_of(
        _users.cbegin(), _users.cend(), [this](const PosUser &user) { return user.id == _userId; });
    QCoro::Task<bool> checking
        = approver ? _providers.restaurant().shifts().checkPin(_userId, pin) : refuse();
    // The caller closes the dialog that holds this form.
    QCoro::Task<> running = runPinCheck(
        this, u"PassForm _checkPin"_s, std::move(checking), [this](bool busy) { setBusy(busy); },
        _onConfirmed, tr("Invalid pin"));
    co_await std::move(running);
    co_return QString();
}

} // namespace quelby
