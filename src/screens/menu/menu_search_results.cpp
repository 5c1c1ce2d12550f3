/*
 * Runs a menu search and lists its answer. setSearch() numbers the search and starts run() without
 * waiting for it; run() hands its answer to show() only if its number is still the current one,
 * and show() keeps the entries in _found. refreshRows() builds the rows from _found without
 * searching again, so it also serves when only the order's quantities have changed.
 */
#include "screens/menu/menu_search_results.h"

#include "helpers/async.h"
#include "orders/order_provider.h"
#include "providers/restaurant_provider.h"
#include "screens/menu/menu_list_item.h"
#include "screens/menu/menu_quantities.h"
#include "widget/loader.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

MenuSearchResults::MenuSearchResults(RestaurantProvider &restaurant, OrderProvider *order, bool embedded,
    std::function<void(const PosMenu &)> onTap, QWidget *parent)
    : QWidget(parent)
    , _restaurant(restaurant)
    , _order(order)
    , _embedded(embedded)
    , _onTap(std::move(onTap))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _loader = new Loader;
    _loader->hide();
    column->addWidget(_loader, 0, Qt::AlignHCenter | Qt::AlignTop);
    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(_scroll, 1);
}

void MenuSearchResults::setSearch(const QString &text)
{
    _search = text;
    // With "pi" as search 1 and "piz" as search 2, an answer to 1 that arrives late finds
    // _generation at 2 and is dropped.
    const quint64 generation = ++_generation;
    _searching = true;
    _loader->show();
    _scroll->hide();
    fireAndForget(run(text, generation), u"MenuSearchResults search"_s);
}

QCoro::Task<> MenuSearchResults::run(QString text, quint64 generation)
{
    // The widget can be destroyed while the answer is awaited, which sets this pointer to null.
    // The text and the number are taken by value because the coroutine outlives the call that
    // started it.
    QPointer<MenuSearchResults> self(this);
    QString restaurantId;
    if (_restaurant.session())
        restaurantId = _restaurant.session()->restaurantId;
    const bool delivery = _order && _order->order() && _order->order()->orderType == 2;
    QList<PosMenu> found;
    try {
        auto searching = RestaurantProvider::searchMenu(text, restaurantId, delivery);
        found = co_await std::move(searching);
    } catch (const std::exception &) {
        found.clear(); // an empty area, no message
    }
    // A superseded run leaves _searching set, because the newer run is still waiting and will
    // clear it.
    if (!self || self->_generation != generation)
        co_return;
    self->_searching = false;
    self->show(found);
    emit self->answered();
}

QList<MenuListItem *> MenuSearchResults::items() const
{
    QList<MenuListItem *> rows;
    if (!_rows)
        return rows;
    // The stretch at the end is a layout item without a widget, so the cast yields null and it is
    // skipped.
    for (int i = 0; i < _rows->count(); ++i) {
        if (auto *item = qobject_cast<MenuListItem *>(_rows->itemAt(i)->widget()))
            rows.append(item);
    }
    return rows;
}

void MenuSearchResults::show(const QList<PosMenu> &found)
{
    _found = found;
    _loader->hide();
    _scroll->show();
    refreshRows();
}

void MenuSearchResults::refreshRows()
{
    // Until the answer arrives _found still holds the previous one, which must not be drawn under
    // the new search text.
    if (_searching)
        return;
    const QHash<QString, MenuQuantity> quantities
        = _order ? menuQuantities(_order->items()) : QHash<QString, MenuQuantity> {};
    QString symbol;
    if (_restaurant.restaurant())
        symbol = _restaurant.restaurant()->getCurrencySymbol();
    auto *list = new QWidget;
    _rows = new QVBoxLayout(list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    const QHash<QString, QList<PosMenu>> &menu = _restaurant.menu();
    for (const PosMenu &entry : std::as_const(_found)) {
        _rows->addWidget(new MenuListItem({.entry = entry,
            .search = _search,
            .embedded = _embedded,
            .isCategory = !menu.value(entry.id).isEmpty(),
            .ordered = quantities.value(entry.id).ordered,
            .currencySymbol = symbol,
            .onTap = _onTap}));
    }
    _rows->addStretch();
    // The old list is taken out first because setWidget() would delete it at once; deleteLater()
    // lets a row whose tap led here finish its handler.
    QWidget *old = _scroll->takeWidget();
    _scroll->setWidget(list);
    if (old)
        old->deleteLater();
}

} // namespace quelby
