#include "courier_dropdown.h"

#include "dropdown_box.h"
#include "follow_language.h"

namespace quelby {

CourierDropdown::CourierDropdown(Options options, QWidget *parent)
    : FormDropdown({.top = 10,
                       .flex = 1,
                       .onChanged =
                           [onChanged = options.onChanged](const QVariant &picked) {
                               if (onChanged)
                                   onChanged(picked.toString());
                           }},
        parent)
    , _options(std::move(options))
{
    followLanguage(this, [this] { rebuild(); });
}

QString CourierDropdown::courierTypeText(CourierType type)
{
    switch (type) {
    case CourierType::onFoot:
        return tr("On foot or by bike");
    case CourierType::bicycle:
        return tr("By motorbike");
    case CourierType::car:
        return tr("By car");
    case CourierType::external:
        return tr("External");
    case CourierType::none:
        break;
    }
    return tr("Not selected");
}

QList<PosUser> CourierDropdown::couriers(const RestaurantData &data, const QString &deliveryRate)
{
    // No delivery configuration: no restriction by type.
    const QList<CourierType> allowed
        = data.deliveryConfig ? data.deliveryConfig->getCourierTypes(deliveryRate) : QList<CourierType>();
    QList<PosUser> list;
    for (const PosUser &user : data.waiters) {
        if (user.roleId != Role::courier || user.blockUser)
            continue;
        if (!allowed.isEmpty() && !allowed.contains(user.courierType))
            continue;
        if (!user.restaurantIds.contains(data.restaurantId))
            continue;
        list.append(user);
    }
    return list;
}

void CourierDropdown::setRestaurantData(const RestaurantData &data)
{
    _data = data;
    rebuild();
}

void CourierDropdown::setCourier(const QString &value)
{
    _options.value = value;
    rebuild();
}

void CourierDropdown::rebuild()
{
    QList<DropdownEntry> items {{.value = QString(), .text = tr("Choose a courier")}};
    for (const PosUser &courier : couriers(_data, _options.deliveryRate)) {
        const bool dim = _options.dimOtherTypes && courier.courierType != _options.courierType;
        items.append({.value = courier.id,
            .text = courier.name,
            .subtitle = courierTypeText(courier.courierType),
            .opacity = dim ? 0.6 : 1.0});
    }
    // An order already given to the outside courier keeps its entry after
    // the switch is turned off, so that it still shows "External system".
    if (_data.enableExternalCourier || _options.value == kExternal)
        items.append(
            {.value = kExternal, .text = tr("External Courier"), .closedText = tr("External system")});
    // A value no entry holds (a courier blocked since) shows as none chosen.
    bool listed = false;
    for (const DropdownEntry &item : std::as_const(items))
        listed = listed || item.value.toString() == _options.value;
    setItems(items);
    setValue(listed ? _options.value : QString());
    // The outside courier cannot be changed here.
    box()->setEnabled(_options.value != kExternal);
    box()->setEntryColor(Qt::black);
}

} // namespace quelby
