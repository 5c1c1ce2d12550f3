#pragma once

#include "screens/kitchen/kitchen_context.h"

#include <QWidget>

namespace quelby {

class FunctionsButton;
class KitchenBarMenu;
class SyncStatusBox;
class UserBox;

// The top bar of the kitchen screens: the station menu, then the user, the
// functions button and the synchronisation light of the main bar.
class KitchenBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    explicit KitchenBar(KitchenContext context, QWidget *parent = nullptr);
    KitchenBarMenu *menu() const { return _menu; }
    UserBox *userBox() const { return _user; }
    FunctionsButton *functionsButton() const { return _functions; }
    SyncStatusBox *syncStatusBox() const { return _sync; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KitchenBarMenu *_menu;
    UserBox *_user;
    FunctionsButton *_functions;
    SyncStatusBox *_sync;
};

} // namespace quelby
