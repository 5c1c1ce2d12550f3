/*
 * Turns order types, the delivery configuration and the counts into the entries of a dropdown.
 * Each setter stores its input and rebuilds the whole list, so the owner may call them in any
 * order; a change of window width or language rebuilds it too. A pick is matched to its entry by
 * id, stored, and then reported to the owner.
 */
#include "order_type_dropdown.h"

#include "dropdown_box.h"
#include "follow_language.h"
#include "theme.h"
#include "wide_watcher.h"

namespace quelby {

namespace {
// These are compared with a type's orderType code, not with its id.
constexpr qint64 kPickup = 1;
constexpr qint64 kDelivery = 2;
} // namespace

OrderTypeDropdown::OrderTypeDropdown(OnPicked onPicked, QWidget *parent)
    : FormDropdown({.top = 0, .flex = 1}, parent)
    , _onPicked(std::move(onPicked))
    , _wide(new WideWatcher(this))
{
    Theme::setStyleProperty(box(), "darkChooser", true);
    box()->setEntryColor(Theme::darkGrey);
    connect(box(), &DropdownBox::picked, this, [this](const QVariant &picked) {
        const qint64 id = picked.toLongLong();
        for (const Entry &entry : std::as_const(_entries)) {
            if (entry.id == id) {
                // Stored before the callback, so a rebuild that the owner sets off from there
                // already uses the new choice.
                _typeId = id;
                if (_onPicked)
                    _onPicked(entry.id, entry.orderType);
                rebuild();
                return;
            }
        }
    });
    connect(_wide, &WideWatcher::wideChanged, this, &OrderTypeDropdown::rebuild);
    followLanguage(this, [this] { rebuild(); });
}

QList<OrderTypeDropdown::Entry> OrderTypeDropdown::entries(
    const QList<PosOrderType> &orderTypes, const std::optional<PosDeliveryConfig> &deliveryConfig)
{
    // Without a configuration both are off, and types with either code are left out.
    const bool delivery = deliveryConfig && deliveryConfig->active;
    const bool pickup = deliveryConfig && deliveryConfig->activePickup;
    QList<Entry> list {{kAll, kAll, tr("All orders")}};
    for (const PosOrderType &type : orderTypes) {
        if (!type.displayPos)
            continue;
        if (type.orderType == kDelivery && !delivery)
            continue;
        if (type.orderType == kPickup && !pickup)
            continue;
        list.append({type.id, type.orderType, type.name});
    }
    return list;
}

void OrderTypeDropdown::setOrderTypes(const QList<PosOrderType> &orderTypes)
{
    _orderTypes = orderTypes;
    rebuild();
}

void OrderTypeDropdown::setDeliveryConfig(const std::optional<PosDeliveryConfig> &deliveryConfig)
{
    _deliveryConfig = deliveryConfig;
    rebuild();
}

void OrderTypeDropdown::setCounts(const QMap<qint64, int> &countsType)
{
    _counts = countsType;
    rebuild();
}

void OrderTypeDropdown::setTypeId(qint64 typeId)
{
    // A choice set by the owner is not reported back through _onPicked here.
    _typeId = typeId;
    rebuild();
}

void OrderTypeDropdown::rebuild()
{
    _entries = entries(_orderTypes, _deliveryConfig);
    box()->setEntryFont(Theme::font(_wide->wide() ? 18 : 16, QFont::Thin));
    QList<DropdownEntry> items;
    for (const Entry &entry : std::as_const(_entries)) {
        // The value is the id, but the count is looked up by order-type code. With counts {-1: 5,
        // 2: 3}, a type with id 7 and code 2 shows 3, and "All orders" shows 5. A code without a
        // count shows 0.
        items.append({.value = entry.id,
            .text = entry.name,
            .trailing = QString::number(_counts.value(entry.orderType, 0)),
            .closedText = entry.id == kAll ? tr("Order type") : QString()});
    }
    setValue(_typeId);
    setItems(items);
}

} // namespace quelby
