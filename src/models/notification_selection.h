#pragma once

#include "models/pos_notification.h"
#include "models/pos_notification_config.h"

#include <QList>

namespace quelby {

// Which of the restaurant's notifications a staff member sees, from his
// notification configurations. The panel and its unread counter select the
// stored notifications with it; the toast decides on a new one with
// `showsPopup`.
struct NotificationSelection
{
    // Type codes accepted whoever the notification concerns.
    QList<qint64> typeCodes;
    // kitchenReady is accepted only when it concerns the staff member.
    bool ownKitchenReadyOnly = false;

    static NotificationSelection fromConfigs(const QList<PosNotificationConfig> &configs);

    // No type qualifies: nothing is selected.
    bool isEmpty() const { return typeCodes.isEmpty() && !ownKitchenReadyOnly; }
    // Whether a stored notification belongs to the staff member `userId`'s
    // selection (withdrawn ones never do).
    bool accepts(const PosNotification &notification, const QString &userId) const;

    // Whether a newly received notification pops up for the staff member.
    static bool showsPopup(const PosNotification &notification, const QList<PosNotificationConfig> &configs,
        const QString &userId);

    bool operator==(const NotificationSelection &) const = default;
};

} // namespace quelby
