#pragma once

#include "form_dropdown.h"
#include "models/pos_delivery_config.h"
#include "models/pos_user.h"

#include <optional>

namespace quelby {

// The chooser of a delivery order's courier: "Choose a courier", the
// restaurant's couriers that the order's rate allows (each with the text of
// its courier type), and the outside courier when the restaurant has one.
// Until the restaurant's state holder exists, the caller gives its staff,
// delivery configuration and restaurant through setRestaurantData().
class CourierDropdown : public FormDropdown
{
    Q_OBJECT
public:
    static inline const QString kExternal = QStringLiteral("external");

    struct Options
    {
        QString value {}; // user id, "external", or empty for none
        CourierType courierType = CourierType::none;
        QString deliveryRate {};
        bool dimOtherTypes = false;
        std::function<void(const QString &)> onChanged {};
    };

    struct RestaurantData
    {
        QList<PosUser> waiters {};
        std::optional<PosDeliveryConfig> deliveryConfig {};
        QString restaurantId {};
        bool enableExternalCourier = false;
    };

    explicit CourierDropdown(Options options, QWidget *parent = nullptr);

    // The couriers listed for a rate, in the staff's order.
    static QList<PosUser> couriers(const RestaurantData &data, const QString &deliveryRate);
    static QString courierTypeText(CourierType type);

    void setRestaurantData(const RestaurantData &data);
    void setCourier(const QString &value);

private:
    void rebuild();

    Options _options;
    RestaurantData _data;
};

} // namespace quelby
