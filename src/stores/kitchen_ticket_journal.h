#pragma once

#include "models/helpers/item_id.h"
#include "models/pos_order_item.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>

namespace quelby {

class DbConnection;

// Where a kitchen line queued by this terminal stands with its ticket.
enum class KitchenTicketState {
    queued = 1, // the ticket is with this terminal's print queue
    failed = 2, // the ticket failed: nothing reached the kitchen
    uncertain = 3, // the ticket may or may not have printed
};

// One line of the journal.
struct KitchenTicketLine
{
    QString orderId;
    QString column; // "local_id" or "id": how the line is found
    QString item; // the line's identity as text
    QString device; // the terminal that queued the ticket
    KitchenTicketState state = KitchenTicketState::queued;
};

// The terminal's own record of the kitchen tickets it queued, line by line.
// It is written in the same transaction as the line's print marks, in the
// device's parameter table, which is never synchronised (nor uploaded): the
// marks travel with the line to every terminal, this record does not, so a
// terminal knows which lines it was printing itself. Each entry also names
// the device (the session's) that queued it. A line leaves it once printed;
// a failed or uncertain line stays until it is sent again.
namespace KitchenTicketJournal {

// The journal's rows share this scope, which no restaurant has: the
// restaurant's parameters never include them.
inline constexpr char16_t kScope[] = u"kitchen_ticket";

struct Statement
{
    QString sql;
    QVariantList args;
};

// The statement that records the line (and replaces its earlier state).
Statement record(
    const QString &device, const QString &orderId, const PosOrderItem &line, KitchenTicketState state);
// The statement that forgets the line.
Statement forget(const QString &orderId, const PosOrderItem &line);
void forget(DbConnection &db, const KitchenTicketLine &line);
void setState(DbConnection &db, const KitchenTicketLine &line, KitchenTicketState state);

// Every line of the journal, on the worker.
QList<KitchenTicketLine> read(DbConnection &db);
// The failed and uncertain lines of one order, by line identity as text.
QCoro::Task<QMap<QString, KitchenTicketState>> troubleOf(QString orderId);

} // namespace KitchenTicketJournal

} // namespace quelby
