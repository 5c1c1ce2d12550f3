#pragma once

#include "form_dropdown.h"

namespace quelby {

// The chooser of the restaurant on the sign-in screen: no caption, a white
// outline at rest. The caller builds one entry per restaurant of the account.
class SelectRestaurantDropdown : public FormDropdown
{
    Q_OBJECT
public:
    struct Restaurant
    {
        QString id {};
        QString name {};
    };

    SelectRestaurantDropdown(const QString &value, const QList<Restaurant> &items,
        std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);
};

} // namespace quelby
