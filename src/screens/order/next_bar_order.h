#pragma once

#include <QCoroTask>
#include <QString>

class QObject;

namespace quelby {

class OrderProvider;
class ProviderTree;

// What came of opening a bar-mode table's next order.
struct NextBarOrder
{
    QString id; // empty without the open-order store or after a failure
    bool failed = false; // the store refused the new order (already logged)
};

// A bar-mode table's next order once the last one was paid or closed: a new
// dine-in order for no guests on the table, taken under a fresh "open" edit
// lock, and the order lists and counts refreshed. `who` names the caller in
// log lines. It never throws: by the time it runs the payment or close is
// recorded, so a refused new order is only logged and reported back, and the
// caller leaves as if the table had no next order and says so. The lock is
// taken only while `caller` (the form that goes on to the new order) is
// still there: once it is gone nobody's screen would hold the lock.
QCoro::Task<NextBarOrder> openNextBarOrder(
    ProviderTree &providers, OrderProvider &engine, QString tableId, QString who, QObject *caller);

// The message shown when the next order could not be created.
QString nextBarOrderFailedText();

} // namespace quelby
