#pragma once

#include "models/pos_menu.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace quelby {

class Loader;
class MenuListItem;
class OrderProvider;
class RestaurantProvider;

// The found entries of the menu search for a text: the busy indicator while
// the answer is awaited, nothing without an answer (a failed search shows
// an empty area), else one row per entry in the answer's order. A later
// text replaces an earlier search whose answer comes late.
class MenuSearchResults : public QWidget
{
    Q_OBJECT
public:
    MenuSearchResults(RestaurantProvider &restaurant, OrderProvider *order, bool embedded,
        std::function<void(const PosMenu &)> onTap, QWidget *parent = nullptr);

    void setSearch(const QString &text);
    const QString &search() const { return _search; }
    bool isSearching() const { return _searching; }
    QList<MenuListItem *> items() const;
    // Redraws the rows for a changed order.
    void refreshRows();

signals:
    void answered();

private:
    QCoro::Task<> run(QString text, quint64 generation);
    void show(const QList<PosMenu> &found);

    RestaurantProvider &_restaurant;
    OrderProvider *_order;
    bool _embedded;
    std::function<void(const PosMenu &)> _onTap;
    QString _search;
    quint64 _generation = 0;
    bool _searching = false;
    QList<PosMenu> _found;
    Loader *_loader;
    QScrollArea *_scroll;
    QVBoxLayout *_rows = nullptr;
};

} // namespace quelby
