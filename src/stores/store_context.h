#pragma once

#include "db/db.h"
#include "helpers/clock.h"
#include "models/pos_session.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>

namespace quelby {

// What every local store needs from its owner: the current session (read
// afresh at each call, so a sign-out or a restaurant switch is seen at once)
// and the clock that gives "now".
class StoreContext
{
public:
    using SessionSource = std::function<std::optional<PosSession>()>;

    // `clock` must outlive the context.
    explicit StoreContext(SessionSource session, const Clock &clock = Clock::system());

    std::optional<PosSession> session() const;
    // The session, or HandledException "session_expired" when there is none.
    PosSession requireSession() const;
    // The session's restaurant id; empty without a session.
    QString restaurantId() const;

    QDateTime now() const { return _clock->now(); }
    // "Now" as the stores write dates: local "yyyy-MM-dd HH:mm:ss".
    QString nowText() const { return dateTimeText(now()); }

    static QString dateTimeText(const QDateTime &moment);

private:
    SessionSource _session;
    const Clock *_clock;
};

// Runs fn(connection) as one database job inside one transaction: every
// statement of a store write lands, or none does.
template <class F> auto storeTransaction(F fn) -> QCoro::Task<std::invoke_result_t<F &, DbConnection &>>
{
    // Awaited things are named: GCC 12 can destroy a temporary of the
    // co_await expression twice.
    QCoro::Task<DbHandle> opening = DB::getDb();
    const DbHandle db = co_await opening;
    auto job = db.transaction(std::move(fn));
    co_return co_await job;
}

// Runs an UPDATE that is meant to change exactly one row, inside the
// caller's transaction. No row changed throws HandledException(noneCode);
// more than one throws HandledException "row_ambiguous", which rolls the
// transaction back: a write that missed its row, or reached others, is never
// taken for done.
void updateOneRow(DbConnection &db, const QString &sql, const QVariantList &args, const QString &noneCode);

// Runs fn(connection) as one database job without a transaction of its own:
// several reads in one round trip, with no other job between them.
template <class F> auto storeReads(F fn) -> QCoro::Task<std::invoke_result_t<F &, DbConnection &>>
{
    QCoro::Task<DbHandle> opening = DB::getDb();
    const DbHandle db = co_await opening;
    auto job = db.run(std::move(fn));
    co_return co_await job;
}

} // namespace quelby
