#include "restaurant_fixture.h"

#include "db/db.h"
#include "run_task.h"

#include <QCoreApplication>
#include <QSemaphore>

using namespace Qt::StringLiterals;

namespace quelby::test {

PosSession sessionFor(const QString &restaurantId, const QString &token)
{
    PosSession session;
    session.id = u"u1"_s;
    session.email = u"ana@example.com"_s;
    session.name = u"Ana"_s;
    session.roleId = Role::admin;
    session.token = token;
    session.expires = 4'000'000'000;
    session.status = 1;
    session.sid = u"sid-1"_s;
    session.created = u"2024-05-01 10:00:00"_s;
    session.restaurantId = restaurantId;
    session.deviceId = u"device-1"_s;
    return session;
}

PosSync syncMark(qint64 date, qint64 type)
{
    PosSync sync;
    sync.syncType = type;
    sync.restaurantId = u"r1"_s;
    sync.userId = u"u1"_s;
    sync.syncDate = date;
    return sync;
}

void insertRows(const QString &table, const QList<Row> &rows)
{
    for (const Row &row : rows)
        runTask(DB::insert(table, row));
}

void drainLoads(int rounds)
{
    // The worker runs statements in the order they were issued: once the
    // round's own statement is answered, every statement issued before it is
    // too, and its answer is posted to the awaiting loader. The round's answer
    // may be taken without a turn of the event loop, so the posted answers
    // are delivered here; each loader has then issued its next statement (or
    // finished).
    for (int i = 0; i < rounds; ++i) {
        runTask(DB::rawQuery({}, u"SELECT 1"_s));
        QCoreApplication::sendPostedEvents();
    }
}

DbGate::DbGate()
    : _semaphore(std::make_shared<QSemaphore>())
{
    const DbHandle db = runTask(DB::getDb());
    std::shared_ptr<QSemaphore> semaphore = _semaphore;
    _held.emplace(db.run([semaphore](DbConnection &) { semaphore->acquire(); }));
}

DbGate::~DbGate()
{
    // Released without waiting: a gate further up the queue may still hold.
    if (_held)
        _semaphore->release();
}

void DbGate::open()
{
    if (!_held)
        return;
    _semaphore->release();
    QCoro::Task<> held = std::move(*_held);
    _held.reset();
    runTask(std::move(held));
}

} // namespace quelby::test
