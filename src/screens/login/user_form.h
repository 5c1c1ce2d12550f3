#pragma once

#include "models/pos_user.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;

namespace quelby {

class AppContext;
class BigButton;
class Loader;
class ProviderTree;
class UserDropdown;

// The choice of who works on the terminal: the signed-in account first, then
// the restaurant's staff who are not blocked and not couriers (a courier's
// account sees only itself). With the point-of-sale setting for the quick
// waiter change, a waiter who entered a PIN on this terminal before is taken
// on without one (onUser's skipPin). A list of one user is chosen at once.
class UserForm : public QWidget
{
    Q_OBJECT
public:
    using OnUser = std::function<void(const QString &userId, bool skipPin)>;

    UserForm(AppContext &context, ProviderTree &providers, const QString &userId, OnUser onUser,
        QWidget *parent = nullptr);

    // The user shown chosen.
    QString userId() const { return _userId; }
    void setUserId(const QString &userId);

    bool loading() const { return _loading; }
    bool error() const { return _error; }
    const QList<PosUser> &users() const { return _users; }

    Loader *loader() const { return _loader; }
    QLabel *message() const { return _message; }
    BigButton *retryButton() const { return _retry; }
    QLabel *prompt() const { return _prompt; }
    UserDropdown *dropdown() const { return _dropdown; }

private:
    QCoro::Task<> loadData();
    QCoro::Task<> continueWith(QString userId);
    // Whether the user may skip the PIN: the quick waiter change is on, the
    // user is a waiter of the staff list and entered a PIN here before.
    bool quickChange(const QString &userId);
    void refresh();

    ProviderTree &_providers;
    OnUser _onUser;
    QString _userId;
    bool _loading = true;
    bool _error = false;
    QList<PosUser> _users;
    Loader *_loader;
    QLabel *_message;
    BigButton *_retry;
    QLabel *_prompt;
    UserDropdown *_dropdown;
};

} // namespace quelby
