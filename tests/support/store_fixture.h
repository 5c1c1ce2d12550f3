#pragma once

#include "db/db.h"
#include "fake_clock.h"
#include "models/pos_session.h"
#include "run_task.h"
#include "stores/store_context.h"
#include "test_db_env.h"

#include <optional>

namespace quelby::test {

// A private database, a standing clock and a switchable session for the
// tests of the local stores.
struct StoreFixture
{
    TestDbEnv env;
    FakeClock clock;
    std::optional<PosSession> session;

    explicit StoreFixture(const QString &restaurantId = QStringLiteral("r1"))
    {
        PosSession s;
        s.id = QStringLiteral("u-signed-in");
        s.token = QStringLiteral("token");
        s.restaurantId = restaurantId;
        session = s;
    }

    // The context a store gets: it reads the session afresh at each call.
    StoreContext context()
    {
        return StoreContext([this] { return session; }, clock);
    }

    // The clock's "now" as the stores write it.
    QString nowText() const { return clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

    static void insert(const QString &table, const Row &row) { runTask(DB::insert(table, row)); }

    static QList<Row> rows(const QString &table, const QString &where = {}, const QVariantList &args = {},
        const QString &order = QStringLiteral("rowid"))
    {
        return runTask(DB::query(table, {.where = where, .whereArgs = args, .order = order}));
    }

    // Fails every later statement of `kind` ("INSERT", "UPDATE") on `table`,
    // so a test can break one step of a write.
    static void failOn(const QString &kind, const QString &table)
    {
        const QString name = QStringLiteral("fail_") + kind.toLower() + QStringLiteral("_") + table;
        runTask(DB::rawUpdate(QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral(" BEFORE ") + kind
            + QStringLiteral(" ON ") + table
            + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")));
    }
};

} // namespace quelby::test
