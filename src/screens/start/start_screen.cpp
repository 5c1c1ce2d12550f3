/*
 * Looks once for a stored session when the page is first shown, then either stays as a welcome
 * page or moves on to sign-in. The constructor builds the page in its busy state, and the first
 * show event queues checkSession. No session reveals the button, which calls openLogin; a session,
 * or a check that threw, goes through refreshThenSignIn, which calls openLogin when the renewal
 * ends. Both coroutines can outlive the screen, so each holds a QPointer and tests it after its
 * await before touching a member.
 */
#include "screens/start/start_screen.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "providers/provider_tree.h"
#include "providers/session_provider.h"
#include "screens/login/step_failure.h"
#include "widget/assets.h"
#include "widget/big_button.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"
#include "widget/route_names.h"
#include "widget/theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The welcome picture: the illustration laid over its background.
QPixmap welcomePicture()
{
    const QSize size(280, 200);
    // Drawn for the sharpest screen there is, and no finer: a picture drawn
    // finer than its screen is scaled down without smoothing, and costs four
    // times the drawing at every start.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap picture = Assets::pixmap(u"start_bg"_s, size, ratio);
    // A painter cannot work on a null pixmap, so without the background there is no picture at all
    // and the illustration is not tried.
    if (picture.isNull())
        return picture;
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, Assets::pixmap(u"start"_s, size, ratio));
    return picture;
}

} // namespace

StartScreen::StartScreen(AppContext &context, ProviderTree &providers, QWidget *parent)
    : StartFrame(parent)
    , _context(context)
    , _providers(providers)
    , _welcome(Theme::label(QString(), 16, Theme::text))
    , _picture(Theme::plainLabel())
    , _open(new BigButton(QString(), [this] { openLogin(); }))
{
    _welcome->setWordWrap(true);
    _welcome->setAlignment(Qt::AlignCenter);
    _picture->setPixmap(welcomePicture());
    _picture->setAlignment(Qt::AlignCenter);
    column()->addWidget(_welcome);
    column()->addWidget(_picture);
    column()->addWidget(_open);
    retranslate();
    setBusy(true);
}

void StartScreen::showEvent(QShowEvent *event)
{
    StartFrame::showEvent(event);
    // Qt sends a show event each time the page is shown again; the flag keeps the check to the
    // first one.
    if (_laidOut)
        return;
    _laidOut = true;
    // Once the first frame has been laid out, not while it is being shown.
    QTimer::singleShot(0, this, [this] {
        logd(u"StartScreen afterFirstLayout"_s);
        fireAndForget(checkSession(), u"StartScreen _checkSession"_s);
    });
}

QCoro::Task<> StartScreen::checkSession()
{
    logd(u"StartScreen _checkSession"_s);
    QPointer<StartScreen> self(this);
    // The failure text is carried out of the catch block, so that the screen is tested for
    // survival before a dialog is opened on it.
    QString failure;
    try {
        QCoro::Task<std::optional<PosSession>> checking = _providers.session().checkSession(kSessionMargin);
        const std::optional<PosSession> session = co_await std::move(checking);
        if (!self)
            co_return;
        if (!session) {
            logd(u"StartScreen session is null"_s);
            setBusy(false);
            emit checked();
            co_return;
        }
    } catch (...) {
        failure = reportStepFailure(u"StartScreen _checkSession"_s, std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        fireAndForget(showMessageDialog(this, failure, tr("ok")), u"StartScreen message"_s);
        setBusy(false);
    }
    // After a failed check too: the sign-in page decides from what is stored.
    refreshThenSignIn();
    emit checked();
}

void StartScreen::refreshThenSignIn()
{
    QPointer<StartScreen> self(this);
    // The coroutine takes the session and the screen as parameters, which are copied into its
    // frame. As captures they would live in this lambda object, which is gone once
    // refreshThenSignIn returns, while the renewal may still be running.
    auto refresh = [](SessionProvider *session, QPointer<StartScreen> screen) -> QCoro::Task<> {
        try {
            QCoro::Task<bool> refreshing = session->refreshSession();
            co_await std::move(refreshing);
        } catch (const std::exception &e) {
            // Not shown: the sign-in page follows all the same.
            loge(u"StartScreen refreshSession error"_s, e);
        }
        if (screen)
            screen->openLogin();
    };
    fireAndForget(refresh(&_providers.session(), self), u"StartScreen refreshSession"_s);
}

void StartScreen::openLogin()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->replace(routes::login);
}

void StartScreen::setBusy(bool busy)
{
    _busy = busy;
    _open->setVisible(!busy);
}

void StartScreen::retranslate()
{
    _welcome->setText(
        tr("Welcome to Quelby, your assistant to increase your sales in your restaurant and the "
           "satisfaction of your customers"));
    _open->setText(tr("Time to open"));
}

void StartScreen::changeEvent(QEvent *event)
{
    // Both texts are set in code, so a change of translator reaches them only through this call.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    StartFrame::changeEvent(event);
}

} // namespace quelby
