/*
 * Shows the current waiter and handles switching or signing out. Session, restaurant, window width
 * and language changes lead to refresh(), which redraws the box from the providers' state. A tap
 * goes through tapped() either to openMenu(), whose entries hand a user id or kExit to selected(),
 * or straight to signOutWaiter(). Both paths change the session first and then replace the whole
 * navigation stack, so the box itself may be gone once a navigation has run.
 */
#include "user_box.h"

#include "assets.h"
#include "follow_language.h"
#include "helpers/async.h"
#include "login_screen_arg.h"
#include "navigator_helper.h"
#include "popup_frame.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "route_names.h"
#include "theme.h"
#include "wide_watcher.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
// Widest the name may be drawn, in pixels, before it is cut with an ellipsis.
constexpr int kNameWidth = 180;

bool quickWaiterChange(RestaurantProvider &restaurant)
{
    const std::optional<PosConfig> &config = restaurant.posConfig();
    // A configuration that is not there yet counts as the setting being off.
    return config && config->quickWaiterChange;
}

QString currentWaiterId()
{
    const std::optional<PosUser> &waiter = SessionProvider::waiter();
    return waiter ? waiter->id : QString();
}

QIcon dot(const QColor &color)
{
    QPixmap picture(12, 12);
    // A new pixmap has undefined content, so it is cleared before drawing. The 10 pixel circle
    // leaves a margin of one pixel for its smoothed edge.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(picture);
}
} // namespace

UserBox::UserBox(ProviderTree &providers, QWidget *parent)
    : QToolButton(parent)
    , _providers(providers)
    , _wide(new WideWatcher(this))
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(56);
    setFont(Theme::font(17));
    setIconSize(QSize(26, 26));
    setStyleSheet(u"QToolButton { border: none; color: %1; padding: 0 8px; }"_s.arg(Theme::text.name()));
    connect(this, &QToolButton::clicked, this, &UserBox::tapped);
    connect(&providers.session(), &SessionProvider::changed, this, &UserBox::refresh);
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &UserBox::refresh);
    connect(_wide, &WideWatcher::wideChanged, this, &UserBox::refresh);
    // "User" stands in for a missing name; an open menu closes, its "Exit"
    // being in the old language.
    followLanguage(this, [this] {
        if (_menu)
            _menu->close();
        refresh();
    });
}

bool UserBox::isMenuForm() const
{
    const std::optional<PosSession> &session = SessionProvider::session();
    const bool staffAccount
        = session && (session->roleId == Role::waiter || session->roleId == Role::courier);
    // Having no session does not count as a staff account, so the setting alone then decides.
    return quickWaiterChange(_providers.restaurant()) && !staffAccount;
}

QList<PosUser> UserBox::menuUsers() const
{
    const std::optional<PosSession> &session = SessionProvider::session();
    const QString restaurantId = session ? session->restaurantId : QString();
    QList<PosUser> users;
    for (const PosUser &user : _providers.restaurant().waiters()) {
        // Leaves out blocked users, couriers and staff not assigned to the session's restaurant.
        // selected() searches this same list, so a change here also changes who can be switched to
        // without a PIN.
        if (!user.blockUser && user.roleId != Role::courier && user.restaurantIds.contains(restaurantId))
            users.append(user);
    }
    return users;
}

void UserBox::refresh()
{
    if (_wide->wide()) {
        const std::optional<PosUser> &waiter = SessionProvider::waiter();
        const QString name = waiter && !waiter->name.isEmpty() ? waiter->name : tr("User");
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Each form clears what the other one set: the wide form drops the icon and the narrow
        // form drops the text.
        setIcon(QIcon());
        // The cut uses the button's own font, set in the constructor; the tool tip gets the name
        // before this cut.
        setText(fontMetrics().elidedText(name, Qt::ElideRight, kNameWidth));
        Theme::setPlainToolTip(this, name);
    } else {
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        setText(QString());
        setIcon(Assets::icon(u"person"_s, QSize(26, 26)));
    }
}

void UserBox::tapped()
{
    if (_menu && _menu->isVisible()) {
        _menu->close();
        return;
    }
    if (isMenuForm())
        openMenu();
    else
        signOutWaiter();
}

void UserBox::signOutWaiter()
{
    _providers.session().removeWaiter(currentWaiterId(), quickWaiterChange(_providers.restaurant()));
    const std::optional<PosSession> &session = SessionProvider::session();
    LoginScreenArg argument;
    // False only for a courier's session; any other role, or no session, gives true.
    argument.offline = !(session && session->roleId == Role::courier);
    fireAndForget(NavigatorHelper::clearStackAndGo(this, routes::login, argument), u"UserBox signOut"_s);
}

void UserBox::openMenu()
{
    // Held through a QPointer, so the checks before close() also work after the popup has been
    // deleted.
    _menu = new PopupFrame(this);
    auto *column = new QVBoxLayout(_menu);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);
    const QSet<QString> &signedIn = _providers.session().waiterIds();
    const QString current = currentWaiterId();
    const auto addEntry = [this, column](
                              const QString &text, const QIcon &icon, bool highlighted, QString id) {
        auto *entry = new QPushButton(icon, text);
        entry->setFlat(true);
        entry->setFont(Theme::font(16));
        entry->setMinimumSize(200, 44);
        const QString look = u"text-align: left; padding: 0 14px;"_s;
        entry->setStyleSheet(highlighted ? look + u" background: %1;"_s.arg(Theme::paleGreen.name()) : look);
        // The id is captured by value because the entry is clicked long after the loop that
        // supplied it has ended.
        connect(entry, &QPushButton::clicked, this, [this, id] {
            if (_menu)
                _menu->close();
            fireAndForget(selected(id), u"UserBox _selected"_s);
        });
        column->addWidget(entry);
    };
    for (const PosUser &user : menuUsers()) {
        // The dot tells who is signed in, teal for yes and grey for no, while the highlight marks
        // the current waiter. Several entries can have a teal dot.
        addEntry(user.name, dot(signedIn.contains(user.id) ? Theme::main : Theme::grey), user.id == current,
            user.id);
    }
    addEntry(tr("Exit"), QIcon(), false, kExit);
    _menu->showUnder(this, nullptr);
}

// A coroutine: the id is taken by value so that it lives in the coroutine's frame, since a
// reference could dangle after the first suspension.
QCoro::Task<> UserBox::selected(QString id)
{
    // The box can be destroyed while addWaiter() is awaited, so this pointer is checked before
    // going on. The other branches end right after their await and touch no member there.
    QPointer<UserBox> self(this);
    SessionProvider &session = _providers.session();
    const bool quick = quickWaiterChange(_providers.restaurant());
    const QSet<QString> signedIn = session.waiterIds();
    LoginScreenArg toPin;
    if (id == kExit) {
        session.removeWaiter(currentWaiterId(), quick);
        QCoro::Task<> replacing = NavigatorHelper::clearStackAndGo(this, routes::login, toPin);
        co_await std::move(replacing);
        co_return;
    }
    bool listedWaiter = false;
    // True only when the id is in the menu's list and has the waiter role. Another role goes on to
    // the PIN step even if already signed in.
    for (const PosUser &user : menuUsers())
        listedWaiter = listedWaiter || (user.id == id && user.roleId == Role::waiter);
    if (signedIn.contains(id) && listedWaiter) {
        QCoro::Task<bool> adding = session.addWaiter(id);
        co_await std::move(adding);
        if (!self)
            co_return;
        QCoro::Task<> replacing = NavigatorHelper::clearStackAndGo(self, routes::orders);
        co_await std::move(replacing);
        co_return;
    }
    // Not signed in this session, or not a waiter: that user's PIN first.
    session.removeWaiter(currentWaiterId(), true);
    // Set on this path only; the exit path passes the argument without a user id.
    toPin.userId = id;
    QCoro::Task<> replacing = NavigatorHelper::clearStackAndGo(this, routes::login, toPin);
    co_await std::move(replacing);
}

} // namespace quelby
