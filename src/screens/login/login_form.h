#pragma once

#include "models/pos_restaurant.h"
#include "widget/select_restaurant_dropdown.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quelby {

class AppContext;
class BigButton;
class LangDropdown;
class LoginInput;
class ProviderTree;
class RestoreButton;

// The e-mail and password step of the sign-in. It signs the account in,
// stores the new session with this terminal's device id, and binds it to one
// of the account's restaurants: at once when there is one, after the user's
// choice when there are several, not at all (with a message) when there is
// none. Then it switches the interface to the restaurant's language and hands
// the account's user id to onLogin. Failures are shown in the message dialog;
// the form stays for another try.
class LoginForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinPasswordLength = 6;
    static inline const QString kEmailField = QStringLiteral("email");
    static inline const QString kPasswordField = QStringLiteral("password");

    LoginForm(AppContext &context, ProviderTree &providers,
        std::function<void(const QString &userId)> onLogin,
        std::function<void(const QString &languageCode)> setLocale, QWidget *parent = nullptr);

    // "Sign in" and, while choosing, "Continue"; each does nothing while an
    // operation of the form runs.
    void signIn();
    void continueWithChoice();

    bool busy() const { return _busy; }
    bool choosing() const { return _choosing; }
    QString email() const { return _email; }
    QString password() const { return _password; }
    // The fields marked wrong (kEmailField, kPasswordField).
    const QSet<QString> &errors() const { return _errors; }
    std::optional<QString> chosenRestaurantId() const { return _chosenId; }
    const QList<PosRestaurant> &restaurants() const { return _restaurants; }

    QLabel *intro() const { return _intro; }
    LoginInput *emailInput() const { return _emailInput; }
    LoginInput *passwordInput() const { return _passwordInput; }
    RestoreButton *restoreLink() const { return _restore; }
    // Only while choosing.
    SelectRestaurantDropdown *restaurantChooser() const { return _chooser; }
    BigButton *actionButton() const { return _action; }
    LangDropdown *langDropdown() const { return _lang; }

signals:
    // A sign-in or a continue ended (whatever the outcome) and the form stays.
    void operationFinished();

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> login();
    QCoro::Task<> continueLogin();
    QCoro::Task<> nextScreen(PosRestaurant restaurant);
    void startChoosing(const QList<PosRestaurant> &restaurants);
    void clearForm();
    void markError(const QString &field, bool wrong);
    void setBusy(bool busy);
    // Shows a failure of `operation` ("_login" or "_continue") as the
    // message dialog with the button text; a wrong-credentials answer marks
    // both fields once the dialog is acknowledged, when `markFields` is set.
    void report(const QString &operation, std::exception_ptr error, const QString &button, bool markFields);
    void openRestore();
    void redraw();
    void retranslate();

    [[maybe_unused]] AppContext &_context;
    ProviderTree &_providers;
    std::function<void(const QString &)> _onLogin;
    std::function<void(const QString &)> _setLocale;

    QString _email;
    QString _password;
    QSet<QString> _errors;
    bool _busy = false;
    bool _choosing = false;
    std::optional<QString> _chosenId;
    QList<SelectRestaurantDropdown::Restaurant> _items;
    QList<PosRestaurant> _restaurants;

    QVBoxLayout *_layout;
    QLabel *_intro;
    LoginInput *_emailInput;
    LoginInput *_passwordInput;
    RestoreButton *_restore;
    SelectRestaurantDropdown *_chooser = nullptr;
    BigButton *_action;
    LangDropdown *_lang;
};

} // namespace quelby
