#pragma once

#include "models/pos_notification.h"
#include "models/pos_notification_info.h"
#include "models/pos_user.h"
#include "stores/store_context.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>

#include <functional>
#include <optional>

namespace quelby {

// The stored notifications as the current waiter sees them: the unread count
// of the bell, the panel's list, the read marks, and the dish behind a
// kitchen-ready notification. Which notifications qualify follows the
// waiter's own subscriptions. It also carries the stream of newly received
// notifications that the orders merge feeds.
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    using WaiterSource = std::function<std::optional<PosUser>()>;

    NotificationCenter(StoreContext context, WaiterSource waiter, QObject *parent = nullptr);

    int notificationsCount() const { return _count; }

    // Recounts the waiter's unread notifications and emits countChanged.
    QCoro::Task<> checkNotifications();
    // checkNotifications without waiting for it (a failure keeps the old count).
    void startRecount();
    // The waiter's notifications, newest first, with their details.
    QCoro::Task<QList<PosNotification>> getNotifications();
    // Marks a notification read by the current waiter; false without one.
    QCoro::Task<bool> readNotification(qint64 id);
    // The ready dish behind a kitchen-ready notification's link.
    QCoro::Task<std::optional<PosNotificationInfo>> getNotificationInfo(QString link);

    // A notification the orders merge just received; a deleted one is not
    // announced.
    void addNotification(const PosNotification &notification);

signals:
    // After every recount, with the (possibly unchanged) count.
    void countChanged(int count);
    void notificationAdded(const quelby::PosNotification &notification);

private:
    struct Condition
    {
        QString sql;
        QVariantList args;
    };
    // The waiter's selection as an SQL condition; none when nothing qualifies.
    std::optional<Condition> condition(const std::optional<PosUser> &waiter) const;

    StoreContext _context;
    WaiterSource _waiter;
    int _count = 0;
};

} // namespace quelby
