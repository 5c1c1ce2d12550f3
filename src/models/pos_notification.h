#pragma once

#include "models/helpers/record.h"
#include "models/pos_notification_info.h"

#include <optional>

namespace quelby {

// An event the server announces to the staff of a restaurant (table
// pos_notification).
struct PosNotification : PosRecord<PosNotification>
{
    qint64 id = 0;
    QString restaurantId;
    NotificationType type = NotificationType::none;
    // By type: the waiter shift's or the reservation's number, or for
    // kitchenReady "...|<order line number>".
    QString linkId;
    QString userId;
    QString eventDate;
    bool isDeleted = false;
    // Read from the panel's query; never written.
    bool read = false;
    // Attached after loading; in neither form.
    std::optional<PosNotificationInfo> info;

    // The number that `linkId` points to (for kitchenReady its last "|" part);
    // 0, pointing to nothing, when that part is not a number.
    qint64 linkNumber() const;

    static const Fields<PosNotification> &fields();
    bool operator==(const PosNotification &) const = default;
};

} // namespace quelby
