#pragma once

#include "models/helpers/record.h"

#include <QDateTime>

namespace quelby {

// One entry of the wait list of guests waiting for a table.
struct UsersQueue : JsonRecord<UsersQueue>
{
    qint64 id = 0;
    QString sessionId;
    QString restaurantId;
    qint64 guestCount = 0;
    QString name;
    QString phone;
    QString email;
    QString comment;
    QString startDate;
    QString invitationDate;
    QString waitingDate; // the entry is outdated once this has passed
    qint64 avgWaiting = 0;
    QString tableId; // table the guest is invited to
    QString userId; // who made the entry
    QString waiterMessage;
    UsersQueueStatus preStatus = UsersQueueStatus::none;
    UsersQueueStatus status = UsersQueueStatus::none;

    // True once `waitingDate` lies before `now`; a date that cannot be read
    // counts as now, so such an entry is never outdated.
    bool isOutdated(const QDateTime &now = QDateTime::currentDateTime()) const;

    static const Fields<UsersQueue> &fields();
    bool operator==(const UsersQueue &) const = default;
};

} // namespace quelby
