/*
 * Describes a notification's fields and extracts the number its link text carries.
 */
#include "models/pos_notification.h"

namespace quelby {

const Fields<PosNotification> &PosNotification::fields()
{
    using R = PosNotification;
    static const Fields<R> f {
        integer("id", &R::id),
        text("restaurant_id", &R::restaurantId),
        enumeration("type", &R::type),
        text("link_id", &R::linkId),
        text("user_id", &R::userId),
        date("event_date", &R::eventDate),
        flag("is_deleted", &R::isDeleted),
        flag("read", &R::read).readOnly(),
    };
    return f;
}

// For kitchenReady, "a|b|42" gives 42, and a text without a bar is parsed whole. An empty last
// part, as in "a|", fails to parse and gives 0.
qint64 PosNotification::linkNumber() const
{
    QStringView part(linkId);
    if (type == NotificationType::kitchenReady) {
        const qsizetype bar = linkId.lastIndexOf(u'|');
        if (bar >= 0)
            part = part.mid(bar + 1);
    }
    bool ok = false;
    const qint64 number = part.toLongLong(&ok);
    return ok ? number : 0;
}

} // namespace quelby
