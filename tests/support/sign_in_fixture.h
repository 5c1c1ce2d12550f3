#pragma once

#include "db/db.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "models/pos_session.h"
#include "models/pos_user.h"
#include "network/network.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "run_task.h"
#include "standin_hosts.h"
#include "sync/sync_provider.h"
#include "test_db_env.h"

#include <QHostAddress>

#include <memory>

namespace quelby::test {

// A terminal at sign-in: its own database, fake platform services, a clock
// that stands still, the provider tree, and the stand-in server on 127.0.0.1
// (name look-ups answer loopback, so nothing leaves the machine).
struct SignInFixture
{
    static inline const QString kRestaurant = QStringLiteral("5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01");
    static inline const QString kOtherRestaurant = QStringLiteral("5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a02");
    static inline const QString kToken = QStringLiteral("sign-in-token");
    static inline const QString kDevice = QStringLiteral("dev-a");
    // Timers never fire within a test.
    static constexpr int kNoTimerMs = 3'600'000;

    // The order of these members matters: `platform` takes its paths from `env`, and the tree is
    // given the address of `clock`. Members are destroyed from the last to the first, so the
    // database folder goes after everything that uses it.
    TestDbEnv env;
    FakeClock clock {QDateTime::currentDateTimeUtc()};
    FakePlatform platform {env.documentsPath(), env.supportPath()};
    std::unique_ptr<StandinHosts> hosts;
    std::unique_ptr<ProviderTree> tree;

    SignInFixture()
    {
        // The current session is shared by the whole process; one left by an earlier test would
        // make this terminal start signed in.
        SessionProvider::forgetCurrent();
        hosts = std::make_unique<StandinHosts>();
        hosts->signIn(kToken);
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress> {QHostAddress::LocalHost};
        });
        platform.context.setClock(clock);
        ProviderTree::Options options;
        options.clock = &clock;
        options.syncIntervalMs = kNoTimerMs;
        options.loadSession = false;
        tree = std::make_unique<ProviderTree>(options);
    }

    ~SignInFixture()
    {
        // The tree goes while the clock, the database and the servers it was built on still exist.
        tree.reset();
        SessionProvider::forgetCurrent();
        Network::setHostResolver({});
        hosts.reset();
    }

    SignInFixture(const SignInFixture &) = delete;
    SignInFixture &operator=(const SignInFixture &) = delete;

    // Only fills in the values; nothing is stored until signIn(). The session expires 86400
    // seconds, one day, after the standing clock's time.
    PosSession session(const QString &userId, Role role, const QString &pin = {}) const
    {
        PosSession s;
        s.id = userId;
        s.name = QStringLiteral("Account ") + userId;
        s.email = userId + QStringLiteral("@quelby.test");
        s.roleId = role;
        s.token = kToken;
        s.expires = clock.now().toSecsSinceEpoch() + 86400;
        s.restaurantId = kRestaurant;
        s.deviceId = kDevice;
        s.pin = pin;
        return s;
    }

    // Stores the session and makes it current, and points the restaurant
    // cache at its restaurant.
    void signIn(const PosSession &s)
    {
        runTask(tree->session().saveSession(s));
        // Hands on the session that is current after the save, so this must follow saveSession.
        tree->restaurant().setSession(SessionProvider::session());
    }

    static PosUser user(const QString &id, Role role, const QString &pin = {},
        const QStringList &restaurants = {kRestaurant}, bool blocked = false)
    {
        PosUser u(id, QStringLiteral("Staff ") + id, role, 1);
        u.pin = pin;
        u.restaurantIds = restaurants;
        u.blockUser = blocked;
        u.syncDate = 1;
        return u;
    }

    static void addUsers(const QList<PosUser> &users)
    {
        for (const PosUser &u : users)
            runTask(DB::insert(QStringLiteral("pos_user"), u.toJsonDB()));
    }
};

// The ids of users, in order.
inline QStringList idsOf(const QList<PosUser> &users)
{
    QStringList ids;
    for (const PosUser &user : users)
        ids.append(user.id);
    return ids;
}

} // namespace quelby::test
