/*
 * Shows a password reset form and, once the server has accepted the request, a confirmation in its
 * place. The input's callback keeps _email current; the action button leads through restore() to
 * the sendRestore() coroutine, which checks the address, awaits the server and records the outcome
 * in _busy, _sent and _errors. redraw() derives visibility, enabled state and texts from those
 * fields, so a change to them shows only after redraw() has run.
 */
#include "screens/restore/restore_screen.h"

#include "helpers/async.h"
#include "helpers/email_check.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "network/user_api.h"
#include "widget/big_button.h"
#include "widget/dialogs.h"
#include "widget/login_input.h"
#include "widget/navigator.h"
#include "widget/theme.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

RestoreScreen::RestoreScreen(AppContext &context, ProviderTree &providers, QWidget *parent)
    : StartFrame(parent)
    , _context(context)
    , _providers(providers)
    , _title(Theme::label(QString(), 22, Theme::text, QFont::Bold))
    , _emailInput(new LoginInput({.onChanged = [this](const QString &text) { _email = text; }}))
    , _sentMessage(Theme::label(QString(), 18, Theme::text))
    , _action(new BigButton(QString(),
          [this] {
              // _sent is read at click time, so the same button sends the request first and closes
              // the page once the request has been accepted.
              if (_sent)
                  close();
              else
                  restore();
          }))
    , _cancel(new QPushButton)
{
    _title->setWordWrap(true);
    _title->setAlignment(Qt::AlignCenter);
    _sentMessage->setWordWrap(true);
    _sentMessage->setAlignment(Qt::AlignCenter);
    _emailInput->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _cancel->setFlat(true);
    _cancel->setCursor(Qt::PointingHandCursor);
    _cancel->setFont(Theme::font(16));
    QPalette palette = _cancel->palette();
    palette.setColor(QPalette::ButtonText, Theme::red);
    _cancel->setPalette(palette);
    _cancel->setMinimumHeight(40);
    connect(_cancel, &QPushButton::clicked, this, &RestoreScreen::close);

    column()->addWidget(_title);
    column()->addWidget(_emailInput);
    column()->addWidget(_sentMessage);
    column()->addWidget(_action);
    column()->addWidget(_cancel, 0, Qt::AlignHCenter);
    retranslate();
    redraw();
}

void RestoreScreen::restore()
{
    // _sent is never reset, so after a success this page sends no second request.
    if (_busy || _sent)
        return;
    fireAndForget(sendRestore(), u"RestoreScreen _restore"_s);
}

void RestoreScreen::markError(bool wrong)
{
    if (wrong)
        _errors.insert(kEmailField);
    else
        _errors.remove(kEmailField);
}

QCoro::Task<> RestoreScreen::sendRestore()
{
    if (_busy)
        co_return;
    // The page can be destroyed while the coroutine is suspended. After the await, members may be
    // touched only once self is known to be non-null.
    QPointer<RestoreScreen> self(this);
    _busy = true;
    // This both sets and clears the mark: an empty _email marks the field and skips the request,
    // while a corrected address removes the mark left by an earlier attempt.
    markError(_email.isEmpty() || !isValidEmail(_email));
    redraw();
    if (!emailWrong()) {
        try {
            QCoro::Task<BaseResponse> asking = UserApi::restore(_email);
            const BaseResponse answer = co_await std::move(asking);
            if (!self)
                co_return;
            if (answer.status == u"ok") {
                _sent = true;
            } else if (answer.errors && answer.errors->contains(u"wrong:email"_s)) {
                markError(true);
            }
        } catch (const NetworkException &e) {
            loge(u"RestoreScreen _restore NetworkException"_s, e);
            // The exception can arrive after the page is gone; it is still logged, but no dialog
            // is opened then.
            if (self) {
                MessageDialogOptions options;
                // For code 4002 the field is marked from the dialog's callback rather than at
                // once; other codes leave it unmarked. The callback holds the QPointer because it
                // runs later, when the page may no longer exist.
                if (e.code == 4002) {
                    options.ackCallback = [self] {
                        if (!self)
                            return;
                        self->markError(true);
                        self->redraw();
                    };
                }
                fireAndForget(showMessageDialog(this, AppLocalizations::current().networkError(e.message),
                                  tr("ok"), options),
                    u"RestoreScreen showMessageDialog"_s);
            }
        } catch (const std::exception &e) {
            loge(u"RestoreScreen _restore error"_s, e);
            if (self) {
                fireAndForget(showMessageDialog(this, QString::fromUtf8(e.what()), tr("ok")),
                    u"RestoreScreen showMessageDialog"_s);
            }
        }
    }
    if (!self)
        co_return;
    // Reached after success, refusal, exception and a locally rejected address alike, so the form
    // is always unlocked again. The message dialogs are not awaited and may still be open.
    _busy = false;
    redraw();
    // Emitted after _busy is cleared, so a slot that calls restore() after a failure is not turned
    // away.
    emit restoreFinished();
}

void RestoreScreen::close()
{
    // Without a navigator around the page, closing does nothing.
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
}

void RestoreScreen::redraw()
{
    _emailInput->setVisible(!_sent);
    _emailInput->setError(emailWrong());
    _emailInput->setEnabled(!_busy);
    _sentMessage->setVisible(_sent);
    _cancel->setVisible(!_sent);
    _action->setEnabled(!_busy);
    // The action button's text depends on _sent, so the texts are set again with the state.
    retranslate();
}

void RestoreScreen::retranslate()
{
    _title->setText(tr("Password reset"));
    _emailInput->setHint(tr("Enter your email"));
    _sentMessage->setText(tr("Password reset instructions have been sent to your email address"));
    _action->setText(_sent ? tr("Sign in") : tr("Continue"));
    _cancel->setText(tr("Cancel"));
}

void RestoreScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    StartFrame::changeEvent(event);
}

} // namespace quelby
