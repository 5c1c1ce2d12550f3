#pragma once

// A synchronisation round on demand: end-to-end tests never idle until the
// 15-second timer comes round, they run the round the timer would run.

#include "e2e_terminal.h"
#include "providers/provider_tree.h"
#include "run_task.h"
#include "screens/app_root.h"
#include "sync/sync_provider.h"

#include <QTest>

namespace quelby::test {

// Uploads what the terminal holds unsent and merges the server's answer. A
// round the timer started first is let finish; a round it starts in between
// makes ours stand down, so it is asked again. Not for a terminal that is
// signing in: its first synchronisation holds every other round back.
inline void syncRound(E2eTerminal &terminal)
{
    QVERIFY(terminal.run());
    SyncProvider &sync = terminal.run()->root->providers()->sync();
    for (int attempt = 0; attempt < 3; ++attempt) {
        QTRY_VERIFY_WITH_TIMEOUT(!sync.isSyncing(), kServerWaitMs);
        if (runTask(sync.syncOrders()))
            return;
    }
    QFAIL("no synchronisation round could run");
}

} // namespace quelby::test
