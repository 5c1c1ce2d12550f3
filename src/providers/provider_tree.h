#pragma once

#include "helpers/clock.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace quelby {

class RestaurantProvider;
class SessionProvider;
class SyncProvider;

// The application's long-lived state holders, created once by the root and
// living as long as it: the session first, the synchronisation engine fed by
// it, then the providers fed by the engine. Whenever a feeding provider
// notifies, the tree runs the dependent provider's update rule on the same
// instance; instances are never replaced.
//
// Screens receive the tree at construction and read the providers through it.
class ProviderTree : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        const Clock *clock = &Clock::system();
        int syncIntervalMs = 15000;
        // Plays one of the application's sounds by name ("alert").
        std::function<void(const QString &)> playSound {};
        // Starts loading the stored session at creation (off in tests that
        // want to drive it).
        bool loadSession = true;
    };

    explicit ProviderTree(Options options, QObject *parent = nullptr);
    ProviderTree()
        : ProviderTree(Options {})
    { }
    ~ProviderTree() override;

    SessionProvider &session() const { return *_session; }
    SyncProvider &sync() const { return *_sync; }
    RestaurantProvider &restaurant() const { return *_restaurant; }
    const Clock &clock() const { return *_clock; }

    // A provider of a higher layer fed by the engine (the order engine): the
    // tree owns it, runs its update rule once now and again after every
    // notification of the engine, and disposes it before the engine.
    using UpdateRule = std::function<void(QObject &provider, const ProviderTree &tree)>;
    void addDependent(std::unique_ptr<QObject> provider, UpdateRule rule);
    // The dependent provider of that class; null when none was added.
    template <class T> T *dependent() const
    {
        for (const Dependent &d : _dependents) {
            if (T *p = qobject_cast<T *>(d.provider.get()))
                return p;
        }
        return nullptr;
    }

    // The update rules, run by the tree after each notification of the
    // feeding provider; public so tests can run them directly.
    void updateSync();
    void updateDependents();

private:
    const Clock *_clock;
    std::unique_ptr<SessionProvider> _session;
    std::unique_ptr<SyncProvider> _sync;
    std::unique_ptr<RestaurantProvider> _restaurant;
    struct Dependent
    {
        std::unique_ptr<QObject> provider;
        UpdateRule rule;
    };
    std::vector<Dependent> _dependents;
};

} // namespace quelby
