/*
 * Paints the state of the sync provider as a small button and explains it in a popup menu. Each
 * change signal leads to refresh(), which starts or stops the spinner, repaints and, on an
 * unauthorized server error, queues a sign-out. The state is read afresh from the provider when
 * needed, so no copy here can go stale. A click builds a new menu or closes the open one. The flag
 * for a running sign-out is static, because several boxes may see the same error.
 */
#include "sync_status_box.h"

#include "db/database_exception.h"
#include "follow_language.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "login_screen_arg.h"
#include "navigator.h"
#include "navigator_helper.h"
#include "popup_frame.h"
#include "providers/provider_tree.h"
#include "providers/session_provider.h"
#include "route_names.h"
#include "snack_bar.h"
#include "sync/sync_provider.h"
#include "theme.h"
#include "touch_target.h"
#include "wide_watcher.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
constexpr int kLight = 15;
constexpr int kStripWidth = 8;
constexpr int kStripHeight = 36;
constexpr int kMenuMinWidth = 150;
constexpr int kMenuMaxWidth = 200;
const QString kUnauthorized = u"unauthorized"_s;

QLabel *menuText(
    const QString &text, int pixelSize, const QColor &color, QFont::Weight weight = QFont::Normal)
{
    QLabel *label = Theme::label(text, pixelSize, color, weight);
    label->setWordWrap(true);
    label->setMinimumWidth(kMenuMinWidth);
    label->setMaximumWidth(kMenuMaxWidth);
    return label;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(u"color: %1;"_s.arg(Theme::paleGreen.name()));
    return line;
}
} // namespace

SyncStatusBox::SyncStatusBox(ProviderTree &providers, QWidget *parent)
    : QAbstractButton(parent)
    , _providers(providers)
    , _wide(new WideWatcher(this))
    , _spin(new QTimer(this))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Steps of 30 degrees every 60 ms make a full turn in 12 steps, or 720 ms.
    _spin->setInterval(60);
    connect(_spin, &QTimer::timeout, this, [this] {
        _angle = (_angle + 30) % 360;
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &SyncStatusBox::toggleMenu);
    connect(&providers.sync(), &SyncProvider::changed, this, &SyncStatusBox::refresh);
    connect(_wide, &WideWatcher::wideChanged, this, [this] {
        if (_menu)
            _menu->close();
        // The size hint differs between strip and light, so the layout has to ask for it again.
        updateGeometry();
        refresh();
    });
    // An open menu is made again in the new language.
    followLanguage(this, [this] {
        if (_menu && _menu->isVisible()) {
            // Closing hides the menu at once, so toggleMenu() then finds none visible and builds a
            // new one.
            _menu->close();
            toggleMenu();
        }
    });
    refresh();
}

// Errors outrank the connection: an offline till with an error is red, not light green.
QColor SyncStatusBox::color() const
{
    const SyncProvider &sync = _providers.sync();
    // Lines kept twice after two tills changed them count as an error until
    // the staff have seen them: the light is where they are told.
    if (!sync.syncError().isEmpty() || !sync.serverError().isEmpty() || !sync.twoTillLines().isEmpty())
        return Theme::red;
    return sync.isOnline() ? Theme::main : Theme::lightGreen;
}

bool SyncStatusBox::isStrip() const
{
    return !_wide->wide();
}

QSize SyncStatusBox::sizeHint() const
{
    // The strip opens nothing; the light opens the menu, so it takes a
    // finger's width.
    return isStrip() ? QSize(kStripWidth + 12, 56) : QSize(qMax(kLight + 26, kTouchTarget), 56);
}

void SyncStatusBox::refresh()
{
    const SyncProvider &sync = _providers.sync();
    // The flag lets a burst of change signals queue one sign-out only; it is cleared when the
    // queued call runs, so a later refusal can queue another.
    if (sync.serverError() == kUnauthorized && !_signOutScheduled) {
        // After the current round of events, as a new frame would.
        _signOutScheduled = true;
        // With this as the context the call is dropped if the box is destroyed first.
        QTimer::singleShot(0, this, [this] {
            _signOutScheduled = false;
            // A round or a new sign-in may have cleared the error meanwhile:
            // the session that is held now is not the refused one.
            if (_providers.sync().serverError() != kUnauthorized)
                return;
            fireAndForget(signOut(this, _providers), u"SyncStatusBox _signOut"_s);
        });
    }
    // The strip has no ring, so the timer runs only for the light.
    const bool spinning = !isStrip() && sync.isSyncing();
    // Starting a running timer again would begin its interval anew, and frequent change signals
    // could then hold the ring still.
    if (spinning != _spin->isActive()) {
        if (spinning)
            _spin->start();
        else
            _spin->stop();
    }
    update();
}

// Static, with a guarded pointer, because replacing the page stack can destroy the box while the
// coroutine is suspended. After a suspension self must be tested before it is used.
QCoro::Task<> SyncStatusBox::signOut(QPointer<SyncStatusBox> self, ProviderTree &providers)
{
    // Only a bar on a page of the stack acts, and one sign-out at a time.
    if (!self || !Navigator::isOnPage(self) || s_signingOut)
        co_return;
    // Set before the first co_await: from there on other boxes can run and must find the flag
    // already up.
    s_signingOut = true;
    try {
        QCoro::Task<> signingOut = providers.session().signOut();
        co_await std::move(signingOut);
        // The session is signed out even if the box has gone meanwhile; only the navigation needs
        // a living widget.
        if (self) {
            QCoro::Task<> replacing = NavigatorHelper::clearStackAndGo(
                self, routes::login, LoginScreenArg {.sessionEnded = true}, true);
            co_await std::move(replacing);
        }
    } catch (const DatabaseException &e) {
        loge(u"SyncStatusBox _signOut DatabaseException"_s, e.message, LogHelper::currentStack());
        if (self)
            SnackBar::open(self, tr("An error occured while recieving data"));
    } catch (const std::exception &e) {
        loge(u"SyncStatusBox _signOut error"_s, QString::fromUtf8(e.what()), LogHelper::currentStack());
        if (self)
            SnackBar::open(self, QString::fromUtf8(e.what()));
    }
    // Reached after success and after either handled exception. A flag left up would make every
    // later sign-out return at once.
    s_signingOut = false;
}

void SyncStatusBox::toggleMenu()
{
    if (_menu && _menu->isVisible()) {
        _menu->close();
        return;
    }
    // Lines kept twice are told until seen: the strip opens the menu then.
    if (isStrip() && _providers.sync().twoTillLines().isEmpty())
        return;
    buildMenu();
}

// The menu is a snapshot of the provider's state. Later change signals repaint the light but leave
// an open menu as it was built, including whether its settings button is enabled.
void SyncStatusBox::buildMenu()
{
    const SyncProvider &sync = _providers.sync();
    const bool online = sync.isOnline();
    _menu = new PopupFrame(this);
    auto *column = new QVBoxLayout(_menu);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(6);
    column->addWidget(menuText(tr("Sync status"), 15, Theme::text, QFont::Bold));
    column->addWidget(divider());
    if (!online) {
        column->addWidget(
            menuText(tr("Offline mode. Sales will be synced when your're connected to the Internet again"),
                12, Theme::grey));
    }
    if (!sync.syncError().isEmpty()) {
        // Only the database error has a text of its own here; other codes share the general
        // message.
        column->addWidget(menuText(sync.syncError() == u"database_error"_s
                ? tr("An error occured while recieving data")
                : tr("Sorry, we have a technical problems right now. Please come back a bit later."),
            14, Theme::red));
    }
    if (!sync.serverError().isEmpty())
        column->addWidget(
            menuText(AppLocalizations::current().networkError(sync.serverError()), 14, Theme::red));
    if (const auto &twoTill = sync.twoTillLines(); !twoTill.isEmpty()) {
        // Shown until the staff say they have seen it: the version to keep
        // is theirs to choose on the order.
        column->addWidget(menuText(tr("Changed on two tills, both kept:"), 14, Theme::red));
        constexpr qsizetype kNamed = 5;
        // With seven such lines, five are named and the last row counts the other two.
        for (qsizetype i = 0; i < qMin(kNamed, twoTill.size()); ++i) {
            const OrdersMerge::TwoTillLine &line = twoTill.at(i);
            // An order without a code is named by the first eight characters of its id.
            const QString order = line.orderCode.isEmpty() ? line.orderId.left(8) : line.orderCode;
            column->addWidget(menuText(tr("Order %1: %2").arg(order, line.lineName), 12, Theme::text));
        }
        if (twoTill.size() > kNamed)
            column->addWidget(menuText(tr("and %1 more").arg(twoTill.size() - kNamed), 12, Theme::grey));
        auto *seen = new QPushButton(tr("Seen"));
        seen->setObjectName(u"twoTillSeen"_s);
        seen->setFont(Theme::font(15));
        seen->setMinimumHeight(44);
        connect(seen, &QPushButton::clicked, this, [this] {
            if (_menu)
                _menu->close();
            // The engine is passed as a parameter, not captured: parameters are copied into the
            // coroutine's frame, while captures live in the lambda object, which is gone once this
            // handler returns.
            auto run = [](SyncProvider *engine) -> QCoro::Task<> {
                QCoro::Task<> seeing = engine->seeTwoTillLines();
                co_await std::move(seeing);
            };
            fireAndForget(run(&_providers.sync()), u"SyncStatusBox seeTwoTillLines"_s);
        });
        column->addWidget(seen);
        column->addWidget(divider());
    }
    // Lines kept twice do not hold this message back, so a menu can show both.
    if (online && sync.syncError().isEmpty() && sync.serverError().isEmpty()) {
        column->addWidget(menuText(tr("Your data has been synced"), 14, Theme::text));
        column->addWidget(menuText(tr(" a few seconds ago"), 12, Theme::grey));
    }
    if (online) {
        column->addWidget(divider());
        auto *settings = new QPushButton(tr("Sync settings"));
        settings->setFlat(true);
        settings->setFont(Theme::font(15));
        // The menu widens for a longer label ("Impostazioni di
        // sincronizzazione") rather than cutting it.
        settings->setMinimumWidth(qMax(kMenuMinWidth, settings->sizeHint().width()));
        settings->setMinimumHeight(44); // a finger's height, although it reads as a line of text
        settings->setEnabled(!sync.isSyncing());
        connect(settings, &QPushButton::clicked, this, [this] {
            if (_menu)
                _menu->close();
            // No capture here either, for the same reason as in the handler of the other button.
            // The bool that syncSettings() yields is dropped.
            auto run = [](SyncProvider *engine) -> QCoro::Task<> {
                QCoro::Task<bool> syncing = engine->syncSettings();
                co_await std::move(syncing);
            };
            fireAndForget(run(&_providers.sync()), u"SyncStatusBox syncSettings"_s);
        });
        column->addWidget(settings);
    }
    // Right-aligned under the light.
    _menu->adjustSize();
    _menu->showUnder(this, nullptr);
    const QPoint corner = mapToGlobal(QPoint(width(), height()));
    // Only the horizontal place changes; the vertical one set by showUnder() is kept. With the
    // button's right edge at 1000 and a menu 228 wide, the left edge lands at 772, and it never
    // goes below 0.
    _menu->move(qMax(0, corner.x() - _menu->width()), _menu->y());
}

void SyncStatusBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    if (isStrip()) {
        const QRectF strip(
            centre.x() - kStripWidth / 2.0, centre.y() - kStripHeight / 2.0, kStripWidth, kStripHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color());
        // A radius of half the width makes the ends of the strip round.
        painter.drawRoundedRect(strip, kStripWidth / 2.0, kStripWidth / 2.0);
        return;
    }
    const QRectF light(centre.x() - kLight / 2.0, centre.y() - kLight / 2.0, kLight, kLight);
    // While a synchronisation runs the ring replaces the light in one fixed colour, so an error
    // shows in red again only after the run.
    if (_providers.sync().isSyncing()) {
        QPen pen(Theme::main, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the minus sign turns
        // the ring clockwise. The 270 degree span leaves a quarter open, and the inset of 1.5
        // keeps the 2.5 wide pen within the light's square.
        painter.drawArc(light.adjusted(1.5, 1.5, -1.5, -1.5), -_angle * 16, 270 * 16);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color());
    painter.drawEllipse(light);
}

} // namespace quelby
