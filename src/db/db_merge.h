#pragma once

#include "models/pos_model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace quelby {

class DbConnection;
struct DbRows;

// The merge of server records into a table without losing what only this
// terminal knows: known rows are updated (keeping the local values the keep
// rules name), unknown ones inserted.
class DbMerge
{
public:
    // Must run inside a transaction on the worker, so that the look-up and the
    // writes see the same rows. Returns each row's `id`, in list order.
    //
    // With a `restaurantId`, the table keeps `restaurant_id` and the records
    // are that restaurant's: they are matched only with rows of it (or rows
    // naming none), as each restaurant's server ids are its own to the
    // terminal. A row of another restaurant with the same key or id is never
    // updated; in a table where that key is the primary key (so both cannot
    // be kept) the record is left out rather than replacing it.
    static QVariantList updateList(DbConnection &db, const QString &table, const QString &keyColumn,
        const QVariant &emptyId, const QVariant &emptyKey, const QList<Row> &rows,
        const QString &restaurantId = {});
    // The same for rows by position, all with the same columns: no map per row.
    static QVariantList updateList(DbConnection &db, const QString &table, const QString &keyColumn,
        const QVariant &emptyId, const QVariant &emptyKey, const DbRows &rows,
        const QString &restaurantId = {});

    // Records looked up by one select (each brings its key and its id).
    static constexpr qsizetype kLookupChunk = 250;
};

} // namespace quelby
