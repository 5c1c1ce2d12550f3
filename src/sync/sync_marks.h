#pragma once

#include "models/pos_sync.h"

namespace quelby {

class DbConnection;

// The synchronisation marks of the terminal: the latest mark of each
// restaurant and kind is the only one ever read, so storing a mark removes
// the older ones of its restaurant and kind (ordered as the look-up orders
// them), and the table stays as small as the number of restaurants.
namespace sync_marks {

// Stores `record` (INSERT OR REPLACE by its id) and removes the marks of its
// restaurant and kind that are not the latest; runs inside the caller's job
// or transaction. The row id of the stored mark.
qint64 store(DbConnection &db, const PosSync &record);

// The ORDER BY that picks the latest mark first.
QString latestFirst();

} // namespace sync_marks

} // namespace quelby
