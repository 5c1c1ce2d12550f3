/*
 * Inserts the new mark first, so the delete that follows ranks it together with the older rows,
 * under the one ordering that look-ups share.
 */
#include "sync/sync_marks.h"

#include "db/db_connection.h"

using namespace Qt::StringLiterals;

namespace quelby::sync_marks {

QString latestFirst()
{
    // On equal dates the higher id wins.
    return u"sync_date DESC, id DESC"_s;
}

qint64 store(DbConnection &db, const PosSync &record)
{
    const qint64 id = db.insert(u"pos_sync"_s, record.toJsonDB());
    // The outer pair of values limits the delete; the inner pair picks the survivor.
    db.rawDelete(u"DELETE FROM pos_sync WHERE restaurant_id = ? AND sync_type = ? AND id <> "
                 u"(SELECT id FROM pos_sync WHERE restaurant_id = ? AND sync_type = ? ORDER BY "_s
            + latestFirst() + u" LIMIT 1)"_s,
        {record.restaurantId, record.syncType, record.restaurantId, record.syncType});
    return id;
}

} // namespace quelby::sync_marks
