#pragma once

#include "models/pos_model.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QSemaphore;

namespace quelby::test {

// A signed-in session with a chosen restaurant.
PosSession sessionFor(const QString &restaurantId, const QString &token = QStringLiteral("token-1"));

// A synchronisation mark of the current user.
PosSync syncMark(qint64 date, qint64 type = PosSync::kSettings);

// Writes rows into a table; each row names only the columns it sets, the
// others keep their defaults.
void insertRows(const QString &table, const QList<Row> &rows);

// Runs as many database round trips as the longest loader needs, so that
// every loader that was started before has run to its end.
void drainLoads(int rounds = 4);

// Holds the database worker busy from construction until `open`, so that the
// statements issued meanwhile wait: what a caller does before its first
// answer can be observed without a race.
class DbGate
{
public:
    DbGate();
    ~DbGate();
    DbGate(const DbGate &) = delete;
    DbGate &operator=(const DbGate &) = delete;

    void open();

private:
    std::shared_ptr<QSemaphore> _semaphore;
    std::optional<QCoro::Task<>> _held;
};

} // namespace quelby::test
