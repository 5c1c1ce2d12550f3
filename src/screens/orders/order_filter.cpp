/*
 * Keeps the tabs and the order-type chooser in step with the restaurant's settings and the order
 * counts. A change in either provider, in the window's width class or in the language ends in
 * refresh(), which works out the tabs, feeds the type chooser and goes on to rebuildTabs(). There
 * the tabs become a row of buttons or one dropdown, but only when a signature of what they show
 * has changed. Picks go the other way: they are written to the OrdersProvider, and the selected
 * tab and type are read back from it.
 */
#include "screens/orders/order_filter.h"

#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "widget/count_badge.h"
#include "widget/dropdown_box.h"
#include "widget/flow_layout.h"
#include "widget/follow_language.h"
#include "widget/new_order_dropdown.h"
#include "widget/order_type_dropdown.h"
#include "widget/tab_button.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace quelby {

OrderFilter::OrderFilter(ProviderTree &providers, OrdersProvider &orders, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _orders(orders)
    , _wide(new WideWatcher(this))
    , _newOrder(new NewOrderDropdown(providers, this))
    , _tabBox(new QWidget(this))
    , _tabRow(new FlowLayout(_tabBox, 4))
    , _types(new OrderTypeDropdown(
          [store = &orders](qint64 id, qint64 type) {
              store->setTypeId(id);
              store->setType(type);
          },
          this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(_newOrder, 0, Qt::AlignVCenter);
    // The tabs take the room left, their lines starting at the left; what
    // they leave is the flexible space before the order-type chooser.
    row->addWidget(_tabBox, 1, Qt::AlignVCenter);
    _types->setMinimumWidth(170);
    _types->setSizePolicy(QSizePolicy::Preferred, _types->sizePolicy().verticalPolicy());
    row->addWidget(_types, 0, Qt::AlignVCenter);
    connect(&orders, &OrdersProvider::changed, this, &OrderFilter::refresh);
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &OrderFilter::refresh);
    connect(_wide, &WideWatcher::wideChanged, this, &OrderFilter::refresh);
    followLanguage(this, [this] {
        // The signature holds tab numbers and counts but no texts, so without clearing it a
        // language change would look like no change and the old labels would stay.
        _signature.clear();
        refresh();
    });
}

// The order of the appends is the order on screen. The external tab does not depend on the
// delivery config: with no config and both external flags set, the result is all, new, external.
// With only pick-up active and statusReady set, ready joins the first two, while en route and
// delivered still need active delivery.
QList<OrdersTab> OrderFilter::visibleTabs(
    const std::optional<PosDeliveryConfig> &config, bool enableExternalDelivery, bool externalDeliveryPos)
{
    const bool delivery = config && config->active;
    const bool pickup = config && config->activePickup;
    QList<OrdersTab> tabs {OrdersTab::all, OrdersTab::isNew};
    // Either flag being true implies that config holds a value, so reading through it here needs
    // no further check.
    if ((delivery || pickup) && config->statusReady)
        tabs << OrdersTab::ready;
    if (delivery)
        tabs << OrdersTab::enRoute;
    if (delivery && config->statusDelivered)
        tabs << OrdersTab::delivered;
    if (enableExternalDelivery && externalDeliveryPos)
        tabs << OrdersTab::external;
    return tabs;
}

QString OrderFilter::tabLabel(OrdersTab tab)
{
    switch (tab) {
    case OrdersTab::all:
        return tr("All orders");
    case OrdersTab::isNew:
        return tr("New");
    case OrdersTab::ready:
        return tr("Ready");
    case OrdersTab::enRoute:
        return tr("En route");
    case OrdersTab::delivered:
        return tr("Delivered");
    case OrdersTab::external:
        return tr("External");
    }
    return {};
}

QList<TabButton *> OrderFilter::tabButtons() const
{
    return _tabBox->findChildren<TabButton *>(Qt::FindDirectChildrenOnly);
}

void OrderFilter::refresh()
{
    RestaurantProvider &restaurant = _providers.restaurant();
    const std::optional<PosDeliveryConfig> &config = restaurant.deliveryConfig();
    const std::optional<PosRestaurant> &r = restaurant.restaurant();
    // Until a restaurant is loaded, both external flags count as false.
    _tabs = visibleTabs(config, r && r->enableExternalDelivery, r && r->externalDeliveryPos);
    _types->setOrderTypes(restaurant.orderTypes());
    _types->setDeliveryConfig(config);
    _types->setCounts(_orders.countsType());
    _types->setTypeId(_orders.typeId());
    rebuildTabs();
}

void OrderFilter::rebuildTabs()
{
    const QMap<OrdersTab, int> &counts = _orders.counts();
    const bool wide = _wide->wide();
    // Everything the tab widgets depend on goes in here: layout, selected tab, and each offered
    // tab with its count. Anything new that they display must be added too, or its changes will
    // not be drawn.
    QString signature = wide ? u"w"_s : u"n"_s;
    signature += QString::number(int(_orders.tab()));
    for (OrdersTab tab : std::as_const(_tabs))
        signature += u'|' + QString::number(int(tab)) + u':' + QString::number(counts.value(tab, 0));
    if (signature == _signature)
        return;
    _signature = signature;

    while (QLayoutItem *item = _tabRow->takeAt(0)) {
        // Deletion waits for the event loop because a tab's own press handler may still be running
        // if setTab() leads straight back here. The layout item is not a QObject and is deleted at
        // once.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Both belong to the old holder and go with it, so the pointers are reset first; in the wide
    // layout they stay null.
    _chooser = nullptr;
    _badge = nullptr;
    const int external = counts.value(OrdersTab::external, 0);
    if (wide) {
        for (OrdersTab tab : std::as_const(_tabs)) {
            const bool badge = tab == OrdersTab::external && external > 0;
            auto *button = new TabButton(
                tabLabel(tab), counts.value(tab, 0), [this, tab] { _orders.setTab(tab); },
                tab == _orders.tab(), badge, _tabBox);
            _tabRow->addWidget(button);
        }
        return;
    }
    auto *holder = new QWidget(_tabBox);
    holder->setMinimumWidth(190);
    auto *stack = new QHBoxLayout(holder);
    // The 6 pixels at the top and right keep the chooser clear of the holder's corner, where the
    // badge overlaps it.
    stack->setContentsMargins(0, 6, 6, 0);
    _chooser = new DropdownBox(holder);
    _chooser->setMinimumHeight(48);
    QList<DropdownEntry> entries;
    for (OrdersTab tab : std::as_const(_tabs))
        entries.append({.value = int(tab),
            .text = tabLabel(tab),
            .trailing = QString::number(counts.value(tab, 0)),
            .closedText = tabLabel(tab) + u"  "_s + QString::number(counts.value(tab, 0))});
    _chooser->setEntries(entries);
    _chooser->setValue(int(_orders.tab()));
    // Connected after setValue(), so that putting in the current tab cannot come back as a pick.
    // The entry values are the enum's numbers, which the handler casts back.
    connect(_chooser, &DropdownBox::picked, this,
        [this](const QVariant &value) { _orders.setTab(OrdersTab(value.toInt())); });
    stack->addWidget(_chooser);
    _tabRow->addWidget(holder);
    if (_tabs.contains(OrdersTab::external) && external > 0) {
        // The outside channels' count on the chooser's top right corner.
        _badge = new CountBadge(QString::number(external), QColor(Qt::white), holder);
        _badge->adjustSize();
        _badge->raise();
        // The new holder has not been laid out yet, so its minimum width of 190 serves as its
        // right edge: a badge 22 wide lands at x = 168.
        _badge->move(holder->minimumWidth() - _badge->sizeHint().width(), 0);
    }
}

void OrderFilter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::main);
}

} // namespace quelby
