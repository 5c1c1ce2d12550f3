#pragma once

#include "db/db_connection.h"
#include "db/db_worker.h"

#include <QCoroFuture>
#include <QCoroTask>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace quelby {

namespace db_detail {

// Runs fn(connection) as one job on the database worker and resumes the
// caller with its result (or its exception) on the caller's thread.
template <class F> auto onWorker(F fn) -> QCoro::Task<std::invoke_result_t<F &, DbConnection &>>
{
    using R = std::invoke_result_t<F &, DbConnection &>;
    auto call = std::make_shared<F>(std::move(fn));
    // Temporaries are kept out of the co_await expressions: GCC 12 can destroy
    // such a temporary twice.
    if constexpr (std::is_void_v<R>) {
        DbWorker::Job job = [call] { (*call)(DbWorker::instance().openConnection()); };
        QFuture<void> done = DbWorker::instance().submit(std::move(job));
        co_await done;
    } else {
        auto result = std::make_shared<std::optional<R>>();
        DbWorker::Job job
            = [call, result] { result->emplace((*call)(DbWorker::instance().openConnection())); };
        QFuture<void> done = DbWorker::instance().submit(std::move(job));
        co_await done;
        co_return std::move(**result);
    }
}

} // namespace db_detail

// The open database as `DB::getDb` hands it out for callers' own transactions
// and batches. Each call is one job: the callable receives the connection on
// the worker thread and runs to its end there, so a transaction is never held
// open across a co_await. The callable must not touch UI-side objects.
class DbHandle
{
public:
    // fn(DbConnection &) inside one transaction: committed when fn returns,
    // rolled back when it throws; the exception then reaches the awaiting caller.
    template <class F> auto transaction(F fn) const -> QCoro::Task<std::invoke_result_t<F &, DbConnection &>>
    {
        return db_detail::onWorker(
            [fn = std::move(fn)](DbConnection &db) mutable { return db.transaction(fn); });
    }

    // fn(DbConnection &) without a transaction of its own: each statement
    // stands alone (several reads in one round trip, for example).
    template <class F> auto run(F fn) const -> QCoro::Task<std::invoke_result_t<F &, DbConnection &>>
    {
        return db_detail::onWorker(std::move(fn));
    }
};

} // namespace quelby
