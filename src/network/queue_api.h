#pragma once

#include "models/api/users_queue.h"

#include <QCoroTask>
#include <QString>

namespace quelby {

// The wait list of guests waiting for a table. Each call changes the list
// and may reach the guest (an invitation, a cancellation message), so none is
// sent a second time by itself. Each returns the answer's status ("ok").
class QueueApi
{
public:
    static QCoro::Task<QString> add(UsersQueue entry);
    static QCoro::Task<QString> seated(QString restaurantId, qint64 queueId);
    static QCoro::Task<QString> invite(QString restaurantId, qint64 queueId, QString tableId);
    static QCoro::Task<QString> cancel(QString restaurantId, qint64 queueId, QString message);
};

} // namespace quelby
