#pragma once

#include "models/pos_user.h"
#include "popup_frame.h"

#include <QCoroTask>
#include <QPointer>
#include <QToolButton>

namespace quelby {

class ProviderTree;
class WideWatcher;

// Who works the till. With the restaurant's quick waiter change on (and a
// session account that is neither waiter nor courier) a menu of the staff to
// switch to without leaving the page, else a button that signs the current
// waiter out. Wide windows show the waiter's name, narrow ones an icon.
class UserBox : public QToolButton
{
    Q_OBJECT
public:
    static inline const QString kExit = QStringLiteral("exit");

    explicit UserBox(ProviderTree &providers, QWidget *parent = nullptr);

    // Whether the waiter menu is offered now (rather than the plain button).
    bool isMenuForm() const;
    // The users the menu lists, in the restaurant's staff order.
    QList<PosUser> menuUsers() const;
    PopupFrame *menu() const { return _menu; }

    // A menu entry was chosen: a user id, or kExit.
    QCoro::Task<> selected(QString id);

private:
    void refresh();
    void tapped();
    void openMenu();
    void signOutWaiter();

    ProviderTree &_providers;
    WideWatcher *_wide;
    QPointer<PopupFrame> _menu;
};

} // namespace quelby
