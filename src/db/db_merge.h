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
    static QVariantList updateList(DbConnection &db, const QString &table, const QString &keyColumn,
        const QVariant &emptyId, const QVariant &emptyKey, const QList<Row> &rows);
    // The same for rows by position, all with the same columns: no map per row.
    static QVariantList updateList(DbConnection &db, const QString &table, const QString &keyColumn,
        const QVariant &emptyId, const QVariant &emptyKey, const DbRows &rows);

    // Values compared by type and value: the integer 5 and the text "5" differ.
    static QString typedKey(const QVariant &value);

    // Records looked up by one select (each brings its key and its id).
    static constexpr qsizetype kLookupChunk = 250;
};

} // namespace quelby
