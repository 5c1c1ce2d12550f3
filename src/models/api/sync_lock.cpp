/*
 * Ties the lock answer's keys to an optional status and a map of lock records.
 */
#include "models/api/sync_lock.h"

#include "models/api/api_fields.h"

namespace quelby {

const Fields<SyncLock> &SyncLock::fields()
{
    static const Fields<SyncLock> f {
        optionalText("status", &SyncLock::status),
        recordsById("items", &SyncLock::items),
    };
    return f;
}

} // namespace quelby
