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
// The statement that forgets the line while its ticket is queued, once no
// printer's ticket of it is queued any more: one printer's ticket printing
// it leaves it marked when another's failed or still waits.
Statement forgetQueued(const QString &orderId, const PosOrderItem &line);
void forget(DbConnection &db, const KitchenTicketLine &line);
void setState(DbConnection &db, const KitchenTicketLine &line, KitchenTicketState state);

// The statement that gives `part` the journal state of `whole` (none when
// `whole` has none): a line split off while its ticket waits is in the same
// state as the line on the ticket. With `keepOwn`, an entry `part` has
// already stands.
Statement inherit(const QString &device, const QString &orderId, const PosOrderItem &part,
    const PosOrderItem &whole, bool keepOwn = false);

// Every line of the journal, on the worker.
QList<KitchenTicketLine> read(DbConnection &db);
// The failed and uncertain lines of one order, by line identity as text.
QCoro::Task<QMap<QString, KitchenTicketState>> troubleOf(QString orderId);

} // namespace KitchenTicketJournal

// Which printers have printed a line, and which lines stand for a line of a
// ticket after a split. A ticket's lines are copies taken when it was
// queued; a line on it may have been split (a promotion binding part of its
// units, a part payment) before it prints, and the marks the ticket gives
// its line belong to every part, whichever of them a later merge keeps. A
// line goes to every printer that serves its station, each printing its own
// ticket, so "printed" alone cannot tell the second printer whether its
// ticket was interrupted after printing: the printers that printed a line
// are kept beside the mark.
// Both are this terminal's own, in the device's parameter table, never
// synchronised; the links only matter while a ticket waits (this
// terminal's, or another till's whose print mark the merge brings) and go
// at a start once their part no longer waits; the printers of a line go at the first start after which it
// can no longer be sent again.
namespace KitchenPrintMarks {

inline constexpr char16_t kPrinterScope[] = u"kitchen_print";
inline constexpr char16_t kPartScope[] = u"kitchen_part";

// `part` stands for `whole` (a line's identity as text, and the column by
// which it is found).
struct Part
{
    QString column;
    QString item;
    QString whole;

    // The part as a line that holds only its identity.
    PosOrderItem line() const;
};

struct OrderMarks
{
    // Line identity as text to the printers that printed it.
    QMap<QString, QList<qint64>> printers;
    QList<Part> parts;

    // Every line that stands for one of `items`, however many splits away,
    // except `items` themselves.
    QList<Part> partsOf(const QStringList &items) const;
};

// The statement that notes `printer` as having printed the line.
KitchenTicketJournal::Statement printedOn(const QString &orderId, const PosOrderItem &line, qint64 printer);
// The statements that make `part` stand for `whole`: it gets the printers
// that printed `whole`, and, while a ticket with `whole` may wait, the link.
QList<KitchenTicketJournal::Statement> link(
    const QString &orderId, const PosOrderItem &part, const PosOrderItem &whole);
QCoro::Task<OrderMarks> read(QString orderId);
OrderMarks read(DbConnection &db, const QString &orderId);
// At a start no ticket of this terminal waits: every link goes but those
// of parts still queued (for another till's ticket), and the printers of a
// line that can no longer be sent again (sent on, or gone).
void prune(DbConnection &db);

// Each printer's ticket of a line this terminal queued, beside the line's
// journal entry. A line goes on the ticket of every printer of its station;
// when the first has printed it, the line is printed, yet the second's
// ticket still lives only in the print queue. Each ticket is written down as
// queued when it enters the queue (unless its printer printed the line
// already), goes once it printed, and becomes failed or uncertain when it did
// not: after a kill, a start knows which printer still owed the line, and a
// failed ticket is still known when another printer printed the line.
inline constexpr char16_t kTicketScope[] = u"kitchen_ticket_printer";

// The statement that writes down `printer`'s ticket of the line as queued.
KitchenTicketJournal::Statement ticketQueued(
    const QString &orderId, const PosOrderItem &line, qint64 printer);
// Writes down `printer`'s ticket of `lines` (options included) as queued,
// with the parts of any of them split since, on the worker.
void recordTicket(DbConnection &db, const QString &orderId, const QList<PosOrderItem> &lines, qint64 printer);
// The statement that records how `printer`'s ticket of the line ended
// without printing.
KitchenTicketJournal::Statement ticketEnded(
    const QString &orderId, const PosOrderItem &line, qint64 printer, KitchenTicketState state);
// The statement that shows the line as perhaps printed while any printer's
// ticket of it may have printed, though another's failed since.
KitchenTicketJournal::Statement worstOfTickets(const QString &orderId, const PosOrderItem &line);
// The statement that drops `printer`'s ticket of the line: it printed.
KitchenTicketJournal::Statement ticketPrinted(
    const QString &orderId, const PosOrderItem &line, qint64 printer);
// The statement that gives `part` the printers' tickets of `whole`, keeping
// any of its own.
KitchenTicketJournal::Statement ticketsInherited(
    const QString &orderId, const PosOrderItem &part, const PosOrderItem &whole);
// The statements by which `survivor` takes over what this terminal notes of
// `gone`, a line merged into it and deleted: its journal entry (where the
// survivor has none), its printers' tickets and printers, and a link, so
// that a waiting ticket holding `gone` marks the survivor; nothing is left
// under the deleted line.
QList<KitchenTicketJournal::Statement> merged(
    const QString &device, const QString &orderId, const PosOrderItem &survivor, const PosOrderItem &gone);
// Each printer's ticket of a journal line, and its state, on the worker.
QMap<qint64, KitchenTicketState> tickets(DbConnection &db, const KitchenTicketLine &line);
void setTicketState(
    DbConnection &db, const KitchenTicketLine &line, qint64 printer, KitchenTicketState state);
// At a start: the tickets of lines no longer in the journal go.
void pruneTickets(DbConnection &db);

} // namespace KitchenPrintMarks

} // namespace quelby
