#pragma once

#include <QFuture>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace quelby {

class DbConnection;

// The background thread that owns the process's only database connection.
// Jobs run one at a time, in the order they were queued; a job's exception is
// handed to whoever awaits its future. Everything that touches the connection
// is a job, so the UI thread never waits for a statement.
class DbWorker
{
public:
    using Job = std::function<void()>;

    static DbWorker &instance();

    // Queues a job; the future finishes when it has run (with its exception,
    // if it threw).
    QFuture<void> submit(Job job);

    // Runs the jobs already queued, closes the connection and ends the thread.
    // Blocks the caller; a later submit starts a new thread.
    void shutdown();

    // Inside a job only: the open connection, or none.
    DbConnection *connection() const { return _connection.get(); }
    void setConnection(std::unique_ptr<DbConnection> connection);
    // Inside a job only: the open connection; throws DatabaseException when
    // there is none.
    DbConnection &openConnection() const;

    // Called on the worker when a job on the open connection found the file
    // damaged; the connection is closed first, so nothing more is written
    // into the damaged file.
    void setDamageHandler(std::function<void()> handler);

    ~DbWorker();
    DbWorker(const DbWorker &) = delete;
    DbWorker &operator=(const DbWorker &) = delete;

private:
    DbWorker() = default;
    void loop();
    void damaged();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _queue;
    bool _stopping = false;
    std::unique_ptr<QThread> _thread;
    std::unique_ptr<DbConnection> _connection; // touched on the worker only
    std::function<void()> _onDamage; // set before the first job
};

} // namespace quelby
