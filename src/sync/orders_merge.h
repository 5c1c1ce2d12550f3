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
// change and `sync_date` 0, so it goes up at the next round. The record of the
// run is written in the same transaction, so a failure anywhere leaves the
// database as it was before the answer.
class OrdersMerge
{
public:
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
        int joinedLines = 0; // other tills' lines added to orders kept here
        int keptRows = 0; // other rows kept for the same reason
        int linkedCardAttempts = 0; // lost card answers joined with the server's invoice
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
