/*
 * Turns notification settings into a filter and applies it to single notifications. fromConfigs
 * gathers the accepted type codes and a flag for own kitchenReady ones, which accepts then reads.
 * showsPopup uses no such selection: it goes through the configs itself and does not look at
 * isDeleted.
 */
#include "models/notification_selection.h"

namespace quelby {

namespace {
const qint64 kKitchenReady = enumCode(NotificationType::kitchenReady);
}

NotificationSelection NotificationSelection::fromConfigs(const QList<PosNotificationConfig> &configs)
{
    NotificationSelection out;
    for (const PosNotificationConfig &config : configs) {
        if ((config.enable || config.enableAll) && !out.typeCodes.contains(config.type))
            out.typeCodes.append(config.type);
    }
    // A waiter who asked only for his own dishes sees only the kitchenReady
    // notifications of his orders.
    for (const PosNotificationConfig &config : configs) {
        if (config.type != kKitchenReady)
            continue;
        // With enable on and enableAll off the code leaves typeCodes, so accepts falls through to
        // its userId comparison.
        if (config.enable && !config.enableAll) {
            out.typeCodes.removeAll(kKitchenReady);
            out.ownKitchenReadyOnly = true;
        }
        // The first kitchenReady config decides; later ones are not looked at.
        break;
    }
    return out;
}

bool NotificationSelection::accepts(const PosNotification &notification, const QString &userId) const
{
    if (notification.isDeleted)
        return false;
    const qint64 code = enumCode(notification.type);
    if (typeCodes.contains(code))
        return true;
    return ownKitchenReadyOnly && code == kKitchenReady && notification.userId == userId;
}

bool NotificationSelection::showsPopup(
    const PosNotification &notification, const QList<PosNotificationConfig> &configs, const QString &userId)
{
    const qint64 code = enumCode(notification.type);
    for (const PosNotificationConfig &config : configs) {
        if (config.type != code)
            continue;
        // enableAll counts for kitchenReady alone: another type with only enableAll set is
        // accepted but shows no popup.
        if (code == kKitchenReady) {
            if (config.enableAll || (config.enable && notification.userId == userId))
                return true;
        } else if (config.enable) {
            return true;
        }
    }
    return false;
}

} // namespace quelby
