#pragma once

// A synchronisation round of an end-to-end terminal started now, as its
// 15-second timer would start it, so that a test never idles for the timer.

#include "e2e_terminal.h"
#include "helpers/async.h"
#include "providers/provider_tree.h"
#include "screens/app_root.h"
#include "sync/sync_provider.h"

#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

namespace quelby::test {

// Runs orders synchronisation rounds of the terminal, one after the other,
// until `done` holds; false when it still does not after `timeoutMs`.
inline bool syncUntil(E2eTerminal &terminal, const std::function<bool()> &done, int timeoutMs = kSyncWaitMs)
{
    if (!terminal.run())
        return false;
    QPointer<SyncProvider> sync(&terminal.run()->root->providers()->sync());
    auto running = std::make_shared<bool>(false);
    return QTest::qWaitFor(
        [&] {
            if (done())
                return true;
            if (sync && !*running) {
                *running = true;
                fireAndForget(
                    [](QPointer<SyncProvider> provider, std::shared_ptr<bool> flag) -> QCoro::Task<> {
                        // Cleared however the round ends.
                        const std::unique_ptr<bool, void (*)(bool *)> clear(
                            flag.get(), [](bool *f) { *f = false; });
                        if (provider)
                            co_await provider->syncOrders();
                    }(sync, running),
                    QStringLiteral("end-to-end sync now"));
            }
            return false;
        },
        timeoutMs);
}

} // namespace quelby::test
