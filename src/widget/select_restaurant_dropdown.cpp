/*
 * Adapts a list of restaurants to the general form dropdown: each id becomes an entry's value and
 * each name its text, and a pick goes back to the caller's callback as a plain string.
 */
#include "select_restaurant_dropdown.h"

#include "dropdown_box.h"
#include "theme.h"

namespace quelby {

namespace {
QList<DropdownEntry> entriesOf(const QList<SelectRestaurantDropdown::Restaurant> &items)
{
    QList<DropdownEntry> entries;
    for (const auto &restaurant : items)
        entries.append({.value = restaurant.id, .text = restaurant.name});
    return entries;
}
} // namespace

SelectRestaurantDropdown::SelectRestaurantDropdown(const QString &value, const QList<Restaurant> &items,
    std::function<void(const QString &)> onChanged, QWidget *parent)
    : FormDropdown({.value = value,
                       .top = 0,
                       .items = entriesOf(items),
                       .onChanged =
                           [onChanged = std::move(onChanged)](const QVariant &picked) {
                               // Calling an empty std::function throws, so a caller that wants no
                               // notice may pass an empty one.
                               if (onChanged)
                                   onChanged(picked.toString());
                           }},
        parent)
{
    Theme::setStyleProperty(box(), "whiteOutline", true);
}

} // namespace quelby
