/*
 * Tells whether a wait list entry has run past its waiting date, and ties the entry's JSON keys to
 * its members. The dates stay as text in the record; the waiting date is parsed anew at each
 * check.
 */
#include "models/api/users_queue.h"

namespace quelby {

namespace {

// ISO 8601, with a blank or a "T" between the date and the time.
QDateTime parseDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    QDateTime out = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!out.isValid()) {
        QString withT = trimmed;
        const qsizetype blank = withT.indexOf(u' ');
        // indexOf gives -1 when there is no blank, and the text then stays invalid. Only the first
        // blank is replaced, the one between date and time.
        if (blank > 0) {
            withT[blank] = u'T';
            out = QDateTime::fromString(withT, Qt::ISODateWithMs);
        }
    }
    return out;
}

} // namespace

bool UsersQueue::isOutdated(const QDateTime &now) const
{
    const QDateTime waiting = parseDateTime(waitingDate);
    if (!waiting.isValid())
        return false;
    // The comparison is strict: an entry whose waiting date equals `now` is not outdated yet. A
    // text without a zone is read as local time.
    return now > waiting;
}

const Fields<UsersQueue> &UsersQueue::fields()
{
    static const Fields<UsersQueue> f {
        integer("id", &UsersQueue::id),
        text("session_id", &UsersQueue::sessionId),
        text("restaurant_id", &UsersQueue::restaurantId),
        integer("guest_count", &UsersQueue::guestCount),
        text("name", &UsersQueue::name),
        text("phone", &UsersQueue::phone),
        text("email", &UsersQueue::email),
        text("comment", &UsersQueue::comment),
        text("start_date", &UsersQueue::startDate),
        text("invitation_date", &UsersQueue::invitationDate),
        text("waiting_date", &UsersQueue::waitingDate),
        integer("avg_waiting", &UsersQueue::avgWaiting),
        text("table_id", &UsersQueue::tableId),
        text("user_id", &UsersQueue::userId),
        text("waiter_message", &UsersQueue::waiterMessage),
        enumeration("pre_status", &UsersQueue::preStatus),
        enumeration("status", &UsersQueue::status),
    };
    return f;
}

} // namespace quelby
