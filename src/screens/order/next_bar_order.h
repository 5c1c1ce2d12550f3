#pragma once

#include <QCoroTask>
#include <QString>

namespace quelby {

class OrderProvider;
class ProviderTree;

// A bar-mode table's next order once the last one was paid or closed: a new
// dine-in order for no guests on the table, taken under a fresh "open" edit
// lock, and the order lists and counts refreshed. The new order's id; empty
// without the open-order store. `who` names the caller in log lines.
QCoro::Task<QString> openNextBarOrder(
    ProviderTree &providers, OrderProvider &engine, QString tableId, QString who);

} // namespace quelby
