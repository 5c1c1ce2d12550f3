#pragma once

#include "models/api/menu_item_out.h"
#include "screens/online/online_controls.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quelby {

class ProviderTree;
class SmallButton;
class ListCutNote;
class TableAppBar;

// A category title of the server menu.
class OnlineMenuHeader : public ElidedLabel
{
    Q_OBJECT
public:
    explicit OnlineMenuHeader(const MenuItemOut &item, QWidget *parent = nullptr);
};

// A dish of the server menu with its price (or "options") and its stock
// button.
class MenuLine : public QWidget
{
    Q_OBJECT
public:
    MenuLine(const MenuItemOut &item, const QString &currency, std::function<void()> onToggle,
        QWidget *parent = nullptr);
    void setItem(const MenuItemOut &item);
    // A switch of this dish is under way: the button waits for the answer.
    void setWaiting(bool waiting);
    QString priceText() const;
    SmallButton *button() const { return _button; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    MenuItemOut _item;
    QString _currency;
    QLabel *_name;
    QLabel *_price;
    SmallButton *_button;
};

// "/menu-api": the restaurant's menu as the server keeps it, with each
// dish's stock switch sent to the server at once and shown as changed only
// once the server accepts it.
class MenuApiScreen : public QWidget
{
    Q_OBJECT
public:
    explicit MenuApiScreen(ProviderTree &providers, QWidget *parent = nullptr);
    // With the menu at hand (the picture gallery): nothing is loaded.
    MenuApiScreen(ProviderTree &providers, QList<MenuItemOut> items, QWidget *parent = nullptr);

    const QList<MenuItemOut> &items() const { return _items; }
    QList<QWidget *> rows() const;
    MenuLine *line(const QString &menuId) const;
    // Every row of the dish: the server may list one dish more than once.
    QList<MenuLine *> lines(const QString &menuId) const;
    TableAppBar *appBar() const { return _bar; }
    // Says so when the server's menu held more entries than are taken.
    ListCutNote *cutNote() const { return _cut; }

    QCoro::Task<> loadMenuItems();
    QCoro::Task<> changeItemStatus(QString menuId);

private:
    void build();
    void rebuild();

    ProviderTree &_providers;
    QList<MenuItemOut> _items;
    // Dishes whose switch waits for its answer; another tap waits for it.
    QSet<QString> _switching;
    // Switches answered so far: a menu read that a switch's answer overtook
    // holds the state from before it and is read again.
    quint64 _switchesSettled = 0;
    TableAppBar *_bar;
    ListCutNote *_cut;
    QVBoxLayout *_list;
};

} // namespace quelby
