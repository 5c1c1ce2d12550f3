#pragma once

#include "screens/start_frame.h"
#include "widget/login_screen_arg.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

namespace quelby {

class AppContext;
class ProviderTree;

// The sign-in page: one step at a time, each shown by its own part below the
// logo — the version check (online waiter mode only), e-mail and password
// with the choice of restaurant, the first synchronisation, the choice of
// user with the PIN (or the creation of a PIN), then the checks that a cash
// shift and a waiter shift are open, and last the first screen of the user's
// role. Opened with `skipPin` it only switches mode: after the
// synchronisation the shift checks follow at once.
//
// The parts hand their results back through callbacks and never navigate;
// each part is made when its step is entered and dropped when it is left.
class LoginScreen : public StartFrame
{
    Q_OBJECT
public:
    using Done = std::function<void()>;
    // What builds the part of each step and the forms of the shift dialogs,
    // given the callbacks into the screen. parts() gives the application's.
    struct Parts
    {
        std::function<QWidget *(std::function<void(bool offline)> onOk)> version;
        std::function<QWidget *(std::function<void(const QString &userId)> onLogin,
            std::function<void(const QString &)> setLocale)>
            login;
        std::function<QWidget *(Done onDone)> sync;
        std::function<QWidget *(
            const QString &userId, std::function<void(const QString &, bool skipPin)> onUser)>
            user;
        std::function<QWidget *(const QString &userId, Done onConfirmed)> pinCheck;
        std::function<QWidget *(Done onConfirmed)> pinSet;
        std::function<QWidget *(Done onSave)> cashShiftForm;
        std::function<QWidget *(Done onSave)> userShiftForm;
    };
    static Parts parts(AppContext &context, ProviderTree &providers);

    // The steps.
    static inline const QString kLoading = QStringLiteral("loading");
    static inline const QString kVersion = QStringLiteral("version");
    static inline const QString kLogin = QStringLiteral("login");
    static inline const QString kSync = QStringLiteral("sync");
    static inline const QString kPinCheck = QStringLiteral("pin_check");
    static inline const QString kPinSet = QStringLiteral("pin_set");

    // The cash-shift and waiter-shift dialogs.
    static constexpr int kShiftDialogWidth = 650;
    static constexpr int kUserShiftDialogHeight = 200;

    LoginScreen(AppContext &context, ProviderTree &providers, const LoginScreenArg &arg = {},
        QWidget *parent = nullptr);
    LoginScreen(
        ProviderTree &providers, Parts parts, const LoginScreenArg &arg = {}, QWidget *parent = nullptr);
    ~LoginScreen() override;

    const LoginScreenArg &argument() const { return _arg; }
    QString step() const { return _step; }
    bool offline() const { return _offline; }
    QString selectedUserId() const { return _selectedUserId; }
    // The part on show for the current step (the user choice on "pin_check").
    QWidget *stepPart() const { return _part; }
    // The PIN entry under the user choice; null while no user is chosen.
    QWidget *pinCheckPart() const { return _pinCheck; }

    // The route that ends the sign-in for the current waiter's role (else the
    // session's), in the mode the sign-in ends in.
    QString finalRoute() const;

signals:
    void stepChanged(const QString &step);

private:
    QCoro::Task<> checkSession(bool offline = false);
    void onLogin(const QString &userId);
    void onSync();
    void onUser(const QString &userId, bool skipPin);
    QCoro::Task<> onPinConfirmed();
    void finished();
    // A shift that is not open: its form in a dialog in a wide window, its
    // page in place of the sign-in in a narrow one.
    void askForShift(const std::function<QString()> &title, const std::function<QWidget *(Done)> &makeForm,
        std::optional<int> height, const QString &route);

    void setStep(const QString &step);
    // Builds the part of the current step in place of the one on show.
    void showStepPart();
    // Puts the PIN entry of the selected user under the user choice.
    void showPinCheck();
    void dropPart(QWidget *part);
    void showError(const QString &message);
    void startPinConfirmed();
    void startCheckSession(bool offline);

    ProviderTree &_providers;
    Parts _parts;
    LoginScreenArg _arg;
    QString _step;
    bool _offline = true;
    QString _selectedUserId;
    QPointer<QWidget> _part;
    QPointer<QWidget> _pinCheck;
};

} // namespace quelby
