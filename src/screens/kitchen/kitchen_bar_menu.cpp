/*
 * Shows the user's stations and the history entry as buttons or as one chooser, and turns a choice
 * into a store change or a screen change. Changes of the kitchen store, the restaurant, the window
 * width or the language lead to refresh(), which rebuilds the row only when its signature differs.
 * Buttons and chooser both report a string value to choose(), so the two forms behave alike. The
 * kitchen store holds the current station; the menu itself keeps just the widgets and the
 * signature.
 */
#include "screens/kitchen/kitchen_bar_menu.h"

#include "providers/kitchen_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/kitchen/orders_kitchen_screen_arg.h"
#include "sync/sync_provider.h"
#include "widget/bar_button.h"
#include "widget/dropdown_box.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"
#include "widget/route_names.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

KitchenBarMenu::KitchenBarMenu(KitchenContext context, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _wide(new WideWatcher(this))
    , _row(new QHBoxLayout(this))
{
    _row->setContentsMargins(8, 0, 0, 0);
    _row->setSpacing(4);
    connect(context.store, &KitchenProvider::changed, this, &KitchenBarMenu::refresh);
    connect(&context.providers->restaurant(), &RestaurantProvider::changed, this, &KitchenBarMenu::refresh);
    connect(_wide, &WideWatcher::wideChanged, this, &KitchenBarMenu::refresh);
    followLanguage(this, [this] {
        // The signature does not contain the translated "Order history", so a change of language
        // alone would go unnoticed. A cleared signature matches no built one, as those start with
        // "w" or "n".
        _signature.clear();
        refresh();
    });
}

QList<PosStation> KitchenBarMenu::stations(ProviderTree &providers)
{
    const std::optional<PosSession> &session = SessionProvider::session();
    const std::optional<PosUser> &waiter = providers.sync().waiter();
    // Without a waiter or a session the list stays empty, and an empty list lets every station
    // through below.
    const QList<qint64> mine
        = waiter && session ? waiter->getAvailableStations(session->restaurantId) : QList<qint64> {};
    QList<PosStation> out;
    for (const PosStation &station : providers.restaurant().stations()) {
        if (mine.isEmpty() || mine.contains(station.id))
            out << station;
    }
    return out;
}

QList<BarButton *> KitchenBarMenu::buttons() const
{
    return findChildren<BarButton *>(Qt::FindDirectChildrenOnly);
}

// The value is split at the first underscore: "orders_12" gives the kind "orders" and the id 12.
// Kinds other than "history" are taken as a station. Without a navigator, a choice that needs
// another screen does nothing.
void KitchenBarMenu::choose(const QString &value)
{
    const QString kind = value.section(u'_', 0, 0);
    const qint64 id = value.section(u'_', 1).toLongLong();
    KitchenProvider &store = *_context.store;
    Navigator *navigator = Navigator::of(this);
    if (kind == u"history"_s) {
        if (!store.isHistory() && navigator)
            navigator->replace(routes::kitchenHistory);
        return;
    }
    // From the history, the station travels as the argument of the new screen, even when the store
    // already holds that id.
    if (store.isHistory()) {
        if (navigator)
            navigator->replace(routes::kitchenOrders, OrdersKitchenScreenArg {id});
        return;
    }
    // Choosing the current station again leaves the store untouched.
    if (id != store.stationId())
        store.setStationId(id);
}

void KitchenBarMenu::refresh()
{
    const QList<PosStation> list = stations(*_context.providers);
    KitchenProvider &store = *_context.store;
    const bool history = store.isHistory();
    // While no station is set (id 0) outside the history, the first one is marked as current: with
    // stations 3 and 5 that is 3. This affects the display and does not write to the store.
    const qint64 current
        = history || store.stationId() != 0 || list.isEmpty() ? store.stationId() : list.first().id;
    const bool wide = _wide->wide();
    // Holds what the row depends on, for example "wo3|3:Bar|5:Grill" for a wide window showing the
    // orders of station 3. A store change that alters none of this leaves the widgets alone.
    QString signature = (wide ? u"w"_s : u"n"_s) + (history ? u"h"_s : u"o"_s) + QString::number(current);
    for (const PosStation &station : list)
        signature += u'|' + QString::number(station.id) + u':' + station.name;
    if (signature == _signature)
        return;
    _signature = signature;
    // takeAt() hands over the layout item but not its widget, so both need deleting. The widget
    // goes through deleteLater() because a click on it can lead here through choose(), and it must
    // outlive its own handler.
    while (QLayoutItem *item = _row->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The old chooser is about to be deleted, and a null pointer is also what isWideForm() takes
    // as the sign of the wide form.
    _chooser = nullptr;
    const QString historyValue = u"history_0"_s;
    if (wide) {
        for (const PosStation &station : list) {
            const QString value = u"orders_"_s + QString::number(station.id);
            _row->addWidget(new BarButton(
                station.name, [this, value] { choose(value); }, !history && station.id == current, nullptr, this));
        }
        _row->addWidget(new BarButton(
            tr("Order history"), [this, historyValue] { choose(historyValue); }, history, nullptr, this));
        _row->addStretch(1);
        return;
    }
    _chooser = new DropdownBox(this);
    _chooser->setMinimumHeight(44);
    _chooser->setMinimumWidth(160);
    QList<DropdownEntry> entries;
    for (const PosStation &station : list)
        entries.append({.value = u"orders_"_s + QString::number(station.id), .text = station.name});
    entries.append({.value = historyValue, .text = tr("Order history")});
    _chooser->setEntries(entries);
    _chooser->setValue((history ? u"history_"_s : u"orders_"_s) + QString::number(current));
    connect(_chooser, &DropdownBox::picked, this, [this](const QVariant &value) { choose(value.toString()); });
    _row->addWidget(_chooser);
    _row->addStretch(1);
}

} // namespace quelby
