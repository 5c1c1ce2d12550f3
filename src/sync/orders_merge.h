#pragma once

#include "models/pos_sync.h"
#include "models/sync_orders.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quelby {

class DbConnection;

// The merge of one orders answer, run as one transaction job on the database
// worker. For every table the answer carries it decides, against the rows as
// they are now, whether the local row is still the one that was uploaded:
// only then does the server's version replace it. A row changed on this
// terminal after it was read for the upload (or never uploaded) keeps its
// change and `sync_date` 0, so it goes up at the next round; of an order's
// row only the columns this terminal changed are kept so, the others come
// from the answer (orders_merge.cpp says which column follows which rule).
// The record of the run is written in the same transaction, so a failure
// anywhere leaves the database as it was before the answer.
class OrdersMerge
{
public:
    // A line this terminal and another changed while they could not see each
    // other: both versions stay in the order, and the staff of its
    // restaurant are told until they have seen it. Kept in the device's own
    // parameter table under this scope (no restaurant has it), each notice
    // naming its restaurant, so it outlasts a restart and shows only while
    // its restaurant is signed in.
    static constexpr char16_t kTwoTillScope[] = u"two_till_line";
    struct TwoTillLine
    {
        QString orderId;
        QString orderCode;
        QString lineId; // the line's local id
        QString lineName;
        bool operator==(const TwoTillLine &) const = default;
    };
    // The restaurant's notices not yet seen, oldest first; and forgetting
    // them once seen (another restaurant's stay for its staff).
    static QList<TwoTillLine> twoTillLines(DbConnection &db, const QString &restaurantId);
    static void forgetTwoTillLines(DbConnection &db, const QString &restaurantId);
    // An order opened here for editing, stored as the server last sent it:
    // its lines are kept as they are now, so that when this terminal and
    // another both change it while apart, the merge tells which side changed
    // what. Later answers renew the copy; a closed order's goes.
    static void noteOpened(DbConnection &db, const QString &orderId);

    struct Input
    {
        QString restaurantId;
        qint64 syncDate = 0; // the answer's mark
        bool courier = false;
        QSet<QString> skipOrders; // orders marked as being edited
        SyncOrders answer;
        SyncOrders sent;
        QDateTime now; // for reservations without a readable start
        // The record of the run: `reuse` (moved to the new mark) when the
        // answer brings nothing, else `fresh` is added.
        std::optional<PosSync> reuse;
        PosSync fresh;
        // Called on the worker before each step with its name; a test makes
        // it throw to prove that a failure anywhere changes nothing.
        std::function<void(const QString &step)> stepHook;
    };

    struct Result
    {
        PosSync record; // the stored record, with its row id
        bool newRecord = false;
        QList<PosUser> usersWritten;
        QList<PosNotification> notificationsAdded;
        QStringList keptOrders; // changed here since the upload
        int joinedLines = 0; // other tills' lines added to orders kept here, or their changes taken
        int joinedSplits = 0; // other tills' bill splits added to orders kept here, or withdrawn
        QList<TwoTillLine> twoTillLines; // lines both changed, kept twice
        int keptRows = 0; // other rows kept for the same reason
        int linkedCardAttempts = 0; // lost card answers joined with the server's invoice
        int keptSettled = 0; // paid or closed orders an answer's stale row would have opened
        bool recountDue = false;
        bool reservationsTouched = false;
        bool shiftsTouched = false;
    };

    // The step names, in the order they run.
    static const QStringList &steps();

    // Must run inside one transaction on the worker.
    static Result run(DbConnection &db, const Input &in);
};

} // namespace quelby
