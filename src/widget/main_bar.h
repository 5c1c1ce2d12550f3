#pragma once

#include <QWidget>

namespace quelby {

class AppContext;
class BarMenu;
class FunctionsButton;
class NotificationBox;
class ProviderTree;
class ShiftStatus;
class SyncStatusBox;
class UserBox;

// The bar of the main point-of-sale pages (order list, floor plan, receipt
// history, reservation book): the tab row at the left, then the
// notifications bell, the user, the functions button, the synchronisation
// light and the shift guard.
class MainBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    // `tab`: "orders", "reservations", "tables" or "history".
    MainBar(AppContext &context, ProviderTree &providers, const QString &tab, QWidget *parent = nullptr);

    BarMenu *barMenu() const { return _menu; }
    NotificationBox *notificationBox() const { return _notifications; }
    UserBox *userBox() const { return _user; }
    FunctionsButton *functionsButton() const { return _functions; }
    SyncStatusBox *syncStatusBox() const { return _sync; }
    ShiftStatus *shiftStatus() const { return _shift; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BarMenu *_menu;
    NotificationBox *_notifications;
    UserBox *_user;
    FunctionsButton *_functions;
    SyncStatusBox *_sync;
    ShiftStatus *_shift;
};

} // namespace quelby
