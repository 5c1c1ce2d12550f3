/*
 * Runs database jobs one by one on a background thread that the first submit starts. Each job is
 * wrapped so that its outcome reaches the caller's future; the loop takes wrapped jobs from the
 * queue under the mutex and runs them without it. The mutex does not guard the connection, which
 * belongs to the jobs and is closed by the loop as it ends.
 */
#include "db/db_worker.h"

#include "db/database_exception.h"
#include "db/db_connection.h"
#include "helpers/log_helper.h"

#include <QCoreApplication>
#include <QPromise>
#include <QThread>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

void shutdownAtExit()
{
    DbWorker::instance().shutdown();
}

} // namespace

DbWorker &DbWorker::instance()
{
    static DbWorker worker;
    return worker;
}

DbWorker::~DbWorker()
{
    shutdown();
}

QFuture<void> DbWorker::submit(Job job)
{
    // Shared because std::function needs a copyable closure and QPromise can only be moved.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    Job wrapped = [this, promise, job = std::move(job)] {
        // Read before the job runs, since a job may itself set the connection: damage met while
        // opening a file goes to the future but not to the handler.
        const bool wasOpen = _connection != nullptr;
        try {
            job();
        } catch (const DatabaseException &e) {
            // Done before the promise is settled, so whoever awaits the future finds the damaged
            // connection already closed.
            if (wasOpen && e.damaged)
                damaged();
            promise->setException(std::current_exception());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    };

    std::lock_guard lock(_mutex);
    if (!_thread) {
        // Jobs log; the logger's flush timer must belong to this thread, which
        // runs an event loop, so the worker must not be the one that makes it.
        LogHelper::instance();
        _stopping = false;
        _thread.reset(QThread::create([this] { loop(); }));
        _thread->setObjectName(u"database"_s);
        _thread->start();
        // The connection must be closed while Qt's SQL registry still exists.
        static bool hooked = false;
        if (!hooked && QCoreApplication::instance()) {
            qAddPostRoutine(shutdownAtExit);
            hooked = true;
        }
    }
    _queue.push_back(std::move(wrapped));
    _wake.notify_one();
    return future;
}

void DbWorker::loop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            // An empty queue here means _stopping is set: with two jobs left at shutdown, both
            // still run before the loop ends.
            if (_queue.empty())
                break;
            job = std::move(_queue.front());
            _queue.pop_front();
        }
        // Run without the lock, so that a job can submit further jobs.
        job();
    }
    _connection.reset();
}

void DbWorker::shutdown()
{
    std::unique_ptr<QThread> thread;
    {
        std::lock_guard lock(_mutex);
        if (!_thread)
            return;
        _stopping = true;
        _wake.notify_one();
        // Taken out under the lock but awaited outside it, because the loop needs the mutex to
        // drain the queue. A second shutdown finds no thread and returns.
        thread = std::move(_thread);
    }
    thread->wait();
}

void DbWorker::setConnection(std::unique_ptr<DbConnection> connection)
{
    _connection = std::move(connection);
}

void DbWorker::setDamageHandler(std::function<void()> handler)
{
    std::lock_guard lock(_mutex);
    _onDamage = std::move(handler);
}

void DbWorker::damaged()
{
    _connection.reset();
    std::function<void()> handler;
    {
        std::lock_guard lock(_mutex);
        // Copied so that the handler runs unlocked and may call back into the worker.
        handler = _onDamage;
    }
    if (handler)
        handler();
}

DbConnection &DbWorker::openConnection() const
{
    if (!_connection)
        throw DatabaseException(u"the database is not open"_s);
    return *_connection;
}

} // namespace quelby
