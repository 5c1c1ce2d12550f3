/*
 * Offers the order types with their counts as tabs or as one chooser, and beside them the button
 * of the status board. entries() decides which types are on offer, refresh() turns them into
 * widgets, and choose() writes the choice to the kitchen store. The store's change signal leads
 * back to refresh(), as do changes of restaurant data, window width and language. A signature of
 * the displayed state keeps refresh() from rebuilding an unchanged row.
 */
#include "screens/kitchen/kitchen_filter.h"

#include "providers/kitchen_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "widget/dropdown_box.h"
#include "widget/follow_language.h"
#include "widget/small_button.h"
#include "widget/tab_button.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

namespace quelby {

KitchenFilter::KitchenFilter(KitchenContext context, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _wide(new WideWatcher(this))
    , _row(new QHBoxLayout(this))
{
    setFixedHeight(kHeight);
    _row->setContentsMargins(8, 0, 8, 0);
    _row->setSpacing(4);
    connect(context.store, &KitchenProvider::changed, this, &KitchenFilter::refresh);
    connect(&context.providers->restaurant(), &RestaurantProvider::changed, this, &KitchenFilter::refresh);
    connect(_wide, &WideWatcher::wideChanged, this, &KitchenFilter::refresh);
    followLanguage(this, [this] {
        // The "Status board" text is not part of the signature, so the signature is cleared to
        // force a rebuild in the new language.
        _signature.clear();
        refresh();
    });
}

// The narrow form starts with an extra "Order type" entry under the board's id, which the chooser
// uses as its placeholder. The other entries are the same in both forms.
QList<KitchenFilter::Entry> KitchenFilter::entries(bool narrow) const
{
    QList<Entry> out;
    if (narrow)
        out.append({KitchenProvider::kBoard, tr("Order type"), KitchenProvider::kBoard});
    out.append({KitchenProvider::kAll, tr("All orders"), KitchenProvider::kAll});
    RestaurantProvider &restaurant = _context.providers->restaurant();
    const std::optional<PosDeliveryConfig> &config = restaurant.deliveryConfig();
    for (const PosOrderType &type : restaurant.orderTypes()) {
        if (!type.displayPos)
            continue;
        // Type 2 needs an active delivery configuration and type 1 an active pickup; without any
        // configuration both are left out.
        if (type.orderType == 2 && !(config && config->active))
            continue;
        if (type.orderType == 1 && !(config && config->activePickup))
            continue;
        out.append({type.id, type.name, type.orderType});
    }
    return out;
}

QList<TabButton *> KitchenFilter::tabs() const
{
    // The row's own tabs: those of a refresh before are only scheduled for
    // deletion and stay children until the event loop gets to them.
    QList<TabButton *> out;
    for (int i = 0; i < _row->count(); ++i) {
        auto *tab = qobject_cast<TabButton *>(_row->itemAt(i)->widget());
        // The status board button can be a TabButton too and sits in the same row, so it is
        // excluded by comparing pointers.
        if (tab && tab != qobject_cast<TabButton *>(_board))
            out.append(tab);
    }
    return out;
}

// The store receives two values: the entry's id, by which refresh() marks the chosen tab, and its
// order type, the key of the counts. An id that is not among the entries on offer changes nothing.
void KitchenFilter::choose(qint64 entryId)
{
    KitchenProvider &store = *_context.store;
    if (entryId == KitchenProvider::kBoard) {
        store.setTypeId(KitchenProvider::kBoard);
        store.setType(KitchenProvider::kBoard);
        return;
    }
    for (const Entry &entry : entries(false)) {
        if (entry.id == entryId) {
            store.setTypeId(entry.id);
            store.setType(entry.orderType);
            return;
        }
    }
}

void KitchenFilter::refresh()
{
    KitchenProvider &store = *_context.store;
    const bool wide = _wide->wide();
    const QList<Entry> list = entries(!wide);
    const QMap<qint64, int> &counts = store.countsType();
    // The counts are included, so a new order changes the text and redraws the row: "wo5|All
    // orders:4|Dine-in:2" becomes "wo5|All orders:5|Dine-in:3".
    QString signature = (wide ? u"w"_s : u"n"_s) + (store.isHistory() ? u"h"_s : u"o"_s)
        + QString::number(store.typeId());
    for (const Entry &entry : list)
        signature += u'|' + entry.name + u':' + QString::number(counts.value(entry.orderType, 0));
    if (signature == _signature)
        return;
    _signature = signature;
    // The widgets are deleted later, since the click that led here through choose() may still be
    // running in one of them.
    while (QLayoutItem *item = _row->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Both pointers refer to widgets now due for deletion. The code below sets them again where
    // the new form has such a widget.
    _chooser = nullptr;
    _board = nullptr;
    if (wide) {
        for (const Entry &entry : list) {
            _row->addWidget(new TabButton(entry.name, counts.value(entry.orderType, 0),
                [this, id = entry.id] { choose(id); }, entry.id == store.typeId(), false, this));
        }
    } else {
        _row->addSpacing(8);
        _chooser = new DropdownBox(this);
        _chooser->setMinimumHeight(40);
        _chooser->setMinimumWidth(200);
        QList<DropdownEntry> shown;
        for (const Entry &entry : list) {
            // The placeholder has no count. Other entries show theirs at the end of the open list
            // and, when closed, behind the name, as in "Dine-in  4"; a type missing from the
            // counts shows 0.
            const bool placeholder = entry.id == KitchenProvider::kBoard;
            const QString count = placeholder ? QString() : QString::number(counts.value(entry.orderType, 0));
            shown.append({.value = entry.id,
                .text = entry.name,
                .trailing = count,
                .closedText = placeholder ? entry.name : entry.name + u"  "_s + count});
        }
        _chooser->setEntries(shown);
        // Item 0 is the placeholder, because entries() puts it first for the narrow form.
        // Disabled, it can stand as the closed text but not be picked.
        if (auto *model = qobject_cast<QStandardItemModel *>(_chooser->model()))
            model->item(0)->setEnabled(false);
        // While the board is active the type id equals the placeholder's value, so the closed
        // chooser reads "Order type".
        _chooser->setValue(store.typeId());
        connect(_chooser, &DropdownBox::picked, this, [this](const QVariant &value) {
            if (value.toLongLong() != KitchenProvider::kBoard)
                choose(value.toLongLong());
        });
        _row->addWidget(_chooser);
    }
    // The history has no status board, so the button is left out there.
    if (!store.isHistory()) {
        if (!wide)
            _row->addSpacing(8);
        // The active board is a red button without an action; otherwise a tab without a count
        // leads to the board through choose().
        if (store.typeId() == KitchenProvider::kBoard) {
            _board = new SmallButton(
                {.text = tr("Status board"), .style = BtnStyle::red, .height = 40, .noShadow = true}, this);
        } else {
            _board = new TabButton(
                tr("Status board"), std::nullopt, [this] { choose(KitchenProvider::kBoard); }, false, false, this);
        }
        _row->addWidget(_board);
    }
    _row->addStretch(1);
}

void KitchenFilter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::main);
}

} // namespace quelby
