#pragma once

#include "models/helpers/record.h"
#include "models/pos_notification_config.h"

#include <QMap>

#include <optional>

namespace quelby {

// A member of the restaurant's staff as the server lists them (table
// pos_user). The PIN is carried as plain text, as the server's record has it.
struct PosUser : PosRecord<PosUser>
{
    QString id;
    QString companyId;
    QStringList restaurantIds;
    Role roleId = Role::user;
    qint64 status = 0;
    QString name;
    QString email;
    bool emailConfirmed = false;
    QString phone;
    QString pin;
    QString language;
    bool blockUser = false;
    CourierType courierType = CourierType::none;
    QString commentary;
    QList<PosNotificationConfig> notificationConfig;
    // Per restaurant id, the kitchen stations the user works at.
    QMap<QString, QList<qint64>> stations;
    qint64 syncDate = 0;

    PosUser() = default;
    PosUser(QString id, QString name, Role roleId, qint64 status);

    // The user's stations in that restaurant; empty when none are set.
    QList<qint64> getAvailableStations(const QString &restaurantId) const;

    // Whether the current waiter changed: one of the two missing, or another
    // id or role. Other fields do not count.
    static bool isChanged(const std::optional<PosUser> &a, const std::optional<PosUser> &b);

    static const Fields<PosUser> &fields();
    bool operator==(const PosUser &) const = default;
};

} // namespace quelby
