/*
 * Decides whether an action runs at once or waits for an approval PIN. run() consults
 * needsApproval() and either calls the action itself or moves it into ask(), which stores it in
 * the confirmation callback of a PassForm and shows that form in a dialog.
 */
#include "screens/pin/pass_gate.h"

#include "helpers/async.h"
#include "providers/session_provider.h"
#include "screens/pin/pass_form.h"
#include "widget/dialogs.h"

#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace quelby {

bool PassGate::needsApproval(qint64 setting)
{
    if (setting != kAsk)
        return false;
    std::optional<Role> role;
    // The waiter's role wins over the session's: a waiter signed in on an owner's session is still
    // asked.
    if (const std::optional<PosUser> &waiter = SessionProvider::waiter())
        role = waiter->roleId;
    else if (const std::optional<PosSession> &session = SessionProvider::session())
        role = session->roleId;
    // An empty role compares unequal, so with neither a waiter nor a session the answer is false.
    return role == Role::waiter;
}

QString PassGate::title()
{
    return tr("Enter authorization PIN");
}

void PassGate::run(
    QWidget *context, AppContext &app, ProviderTree &providers, qint64 setting, std::function<void()> action)
{
    if (!needsApproval(setting)) {
        if (action)
            action();
        return;
    }
    ask(context, app, providers, std::move(action));
}

void PassGate::ask(QWidget *context, AppContext &app, ProviderTree &providers, std::function<void()> action)
{
    // The callback runs long after this method has returned, and the context widget may be gone by
    // then; the QPointer turns null instead of dangling.
    QPointer<QWidget> where = context;
    auto *form = new PassForm(app, providers, [where, action = std::move(action)] {
        // The dialog goes first; the action then runs as approved.
        dismissFormDialog(where);
        if (action)
            action();
    });
    fireAndForget(showFormDialog(context, title(), form,
                      {.titleText = &PassGate::title, .height = kHeight, .width = kWidth}),
        u"PassGate showFormDialog"_s);
}

} // namespace quelby
