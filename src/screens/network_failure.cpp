/*
 * Turns failed server calls into message dialogs. of() brings any exception into the form show()
 * takes, and show() picks the button and its action by the status code. A call whose outcome is
 * unknown has its own path: mayHaveArrived() recognises it and tellMayHaveHappened() reports it
 * with a plain "OK". The dialogs are started through fireAndForget, so no result of theirs comes
 * back to the caller.
 */
#include "screens/network_failure.h"

#include "helpers/async.h"
#include "l10n/app_localizations.h"
#include "network/network_exception_msg.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/login_screen_arg.h"
#include "widget/navigator.h"
#include "widget/navigator_helper.h"
#include "widget/overlay_route.h"
#include "widget/route_names.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace quelby {

QString NetworkFailure::loginText()
{
    // The struct is no QObject and has no tr(), so the translation context is spelled out.
    return QCoreApplication::translate("quelby::NetworkFailure", "Login");
}

QString NetworkFailure::retryText()
{
    return QCoreApplication::translate("quelby::NetworkFailure", "retry");
}

NetworkException NetworkFailure::unexpected()
{
    return NetworkException(500, u"Unexpected error"_s, NetworkExceptionMsg::getMsg(500).message);
}

QString NetworkFailure::orderReadAgainText()
{
    return QCoreApplication::translate("quelby::NetworkFailure",
        "The server did not confirm the action; it may have taken it. The order shows what the server holds "
        "now");
}

QString NetworkFailure::listReadAgainText()
{
    return QCoreApplication::translate("quelby::NetworkFailure",
        "The server did not confirm the action; it may have taken it. The list shows what the server holds "
        "now");
}

bool NetworkFailure::mayHaveArrived(const std::exception &error)
{
    // An exception of another type makes the cast null and the answer false.
    const auto *network = dynamic_cast<const NetworkException *>(&error);
    return network && network->mayHaveArrived;
}

void NetworkFailure::tellMayHaveHappened(QWidget *context, std::function<QString()> text)
{
    if (!context || !text)
        return;
    // Kept so that the label carrying this text can be found again in the open dialog.
    const QString shown = text();
    fireAndForget(showMessageDialog(context, shown, u"OK"_s), u"NetworkFailure tellMayHaveHappened"_s);
    // The message stays until the staff close it: it follows a language
    // switch meanwhile.
    if (OverlayRoute *route = DialogGuard::message().route()) {
        for (QLabel *label : route->findChildren<QLabel *>()) {
            // Only an exact match is bound to the language; other labels of the dialog keep their
            // own texts.
            if (label->text() == shown)
                followLanguage(label, [label, text] { label->setText(text()); });
        }
    }
}

NetworkException NetworkFailure::of(const std::exception &error)
{
    if (const auto *network = dynamic_cast<const NetworkException *>(&error))
        return *network;
    return unexpected();
}

void NetworkFailure::show(QWidget *context, const NetworkException &error) const
{
    const bool login = error.code == 401;
    MessageDialogOptions options;
    // A 401 suppresses the offline choice even when the caller asked for it.
    options.switchMode = switchMode && !login;
    // The sign-in replaces the stack of the navigator that shows the message,
    // which outlives the widget that failed (a row a poll has removed since).
    QPointer<QWidget> where(Navigator::of(context));
    // With no navigator around the context, the context itself serves as the starting point;
    // either may be gone when the button is pressed, hence the QPointer and the test in the
    // callback.
    if (!where)
        where = context;
    if (login) {
        options.ackCallback = [where] {
            if (where) {
                fireAndForget(NavigatorHelper::clearStackAndGo(where, routes::login, LoginScreenArg {}),
                    u"NetworkFailure sign-in"_s);
            }
        };
    } else {
        options.ackCallback = onButton;
    }
    // A 401 gives "Login" even if `otherButton` is set, and `onButton` is then not run; a 500 with
    // `otherButton` empty gives "retry".
    const QString button = login ? loginText() : (otherButton.isEmpty() ? retryText() : otherButton);
    fireAndForget(
        showMessageDialog(context, AppLocalizations::current().networkError(error.message), button, options),
        u"NetworkFailure showMessageDialog"_s);
}

} // namespace quelby
