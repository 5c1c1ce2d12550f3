/*
 * Wires the session, synchronisation and restaurant providers together. A session change runs
 * updateSync, which feeds the engine; an engine change runs updateDependents, which feeds the
 * restaurant cache and then the added dependents.
 */
#include "providers/provider_tree.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "network/table_api.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "sync/sync_provider.h"

using namespace Qt::StringLiterals;

namespace quelby {

ProviderTree::ProviderTree(Options options, QObject *parent)
    : QObject(parent)
    , _clock(options.clock)
    , _session(std::make_unique<SessionProvider>(*options.clock))
    , _sync(std::make_unique<SyncProvider>(
          *options.clock, options.syncIntervalMs, std::move(options.playSound)))
    , _restaurant(std::make_unique<RestaurantProvider>(*options.clock))
{
    if (options.loadSession) {
        // The pointer is a parameter because the coroutine frame copies parameters, whereas a
        // capture would die with this lambda at the end of the block.
        auto load = [](SessionProvider *session) -> QCoro::Task<> {
            QCoro::Task<std::optional<PosSession>> loading = session->loadSession();
            co_await std::move(loading);
        };
        fireAndForget(load(_session.get()), u"SessionProvider loadSession"_s);
    }
    _sync->setPosConfigUpdate(&RestaurantProvider::updatePosConfig);
    // The online screens read the server's tables through the restaurant cache.
    _restaurant->setTableSource(&TableApi::listTables);
    connect(_session.get(), &SessionProvider::changed, this, &ProviderTree::updateSync);
    connect(_sync.get(), &SyncProvider::changed, this, &ProviderTree::updateDependents);
    // Both rules run once by hand, since state set before the connections were made notified
    // nobody here.
    updateSync();
    updateDependents();
}

// Members then go in reverse order of declaration: dependents, restaurant, engine, session.
ProviderTree::~ProviderTree()
{
    // The engine's timers and polling stop before the providers it feeds go.
    _sync->dispose();
}

void ProviderTree::updateSync()
{
    const std::optional<PosSession> &current = SessionProvider::session();
    logd(u"SyncProvider update: "_s + (current ? logJson(current->toJson()) : u"empty"_s));
    if (_sync->isChanged(current))
        _sync->setSession(current);
    _sync->setWaiter(SessionProvider::waiter());
}

void ProviderTree::addDependent(std::unique_ptr<QObject> provider, UpdateRule rule)
{
    // This reference lasts only until the vector grows, so a rule must not call addDependent.
    Dependent &added = _dependents.emplace_back(Dependent {std::move(provider), std::move(rule)});
    added.rule(*added.provider, *this);
}

void ProviderTree::updateDependents()
{
    // While lastSync() is empty this does nothing, even for a new session. It precedes the loop so
    // that rules find the restaurant provider already updated, though its rows may still be
    // loading.
    _restaurant->update(SessionProvider::session(), _sync->lastSync());
    for (Dependent &d : _dependents)
        d.rule(*d.provider, *this);
}

} // namespace quelby
