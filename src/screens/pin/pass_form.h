#pragma once

#include "models/pos_user.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;

namespace quelby {

class AppContext;
class Loader;
class PinForm;
class ProviderTree;
class UserDropdown;
class WideWatcher;

// The approval of a waiter's action by a superior, shown in a form dialog:
// an owner or a manager of the restaurant picks themself (at once when there
// is only one) and types their PIN. A PIN that matches the local staff table
// calls onConfirmed; the terminal's current waiter does not change.
class PassForm : public QWidget
{
    Q_OBJECT
public:
    PassForm(AppContext &context, ProviderTree &providers, std::function<void()> onConfirmed,
        QWidget *parent = nullptr);

    QString userId() const { return _userId; }
    bool loading() const { return _loading; }
    bool busy() const { return _busy; }
    bool error() const { return _error; }
    // The possible approvers, in the staff list's order.
    const QList<PosUser> &users() const { return _users; }

    // The column of 280 (wide window) or 325 pixels, centred in the form.
    QWidget *column() const { return _column; }
    Loader *loader() const { return _loader; }
    QLabel *message() const { return _message; }
    UserDropdown *dropdown() const { return _dropdown; }
    PinForm *pad() const { return _pad; }

private:
    QCoro::Task<> loadData();
    void onUser(const QString &userId);
    QCoro::Task<QString> checkPin(QString pin);
    void setBusy(bool busy);
    void refresh();

    ProviderTree &_providers;
    std::function<void()> _onConfirmed;
    QString _userId;
    bool _loading = true;
    bool _busy = false;
    bool _error = false;
    QList<PosUser> _users;
    WideWatcher *_wide;
    QWidget *_column = nullptr;
    Loader *_loader;
    QLabel *_message;
    UserDropdown *_dropdown;
    PinForm *_pad;
};

} // namespace quelby
