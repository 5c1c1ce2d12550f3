#pragma once

#include "models/pos_cash_shift.h"
#include "models/pos_finance_category.h"
#include "models/pos_finance_transaction.h"
#include "models/pos_user.h"
#include "models/pos_user_shift.h"
#include "stores/store_context.h"

#include <QCoroTask>

#include <optional>

namespace quelby {

// The cash shifts, waiter shifts and cash movements of the current
// restaurant, the finance categories offered on the terminal, and the staff
// PIN check. Every row a write creates or changes is marked for upload
// (`sync_date` 0) in the same statement; dates are the local time. The
// writes fail with HandledException "session_expired" without a session.
// Nothing here notifies anybody.
class ShiftStore
{
public:
    explicit ShiftStore(StoreContext context);

    // Opens the cash shift the form filled (lid, user, opening cash and
    // comment) together with a waiter shift for the same user, in one
    // transaction. Returns the cash shift's lid.
    QCoro::Task<QString> addCashShift(PosCashShift shift);
    // Closes the cash shift (found by its lid, else its server id, while it
    // is open) and ends every running waiter shift of its restaurant, in one
    // transaction. Fails with HandledException "cash_shift_not_found" when
    // no open shift is found, "row_ambiguous" when more than one is, and
    // then stores nothing. Returns the cash shift's lid.
    QCoro::Task<QString> closeCashShift(PosCashShift shift);
    // The open cash shift of the current restaurant (the one started last),
    // or none.
    QCoro::Task<std::optional<PosCashShift>> getOpenCashShift();
    // The stored cash shift of the current restaurant with that lid, open or
    // closed, or none.
    QCoro::Task<std::optional<PosCashShift>> getCashShift(QString lid);

    // Starts the waiter shift the caller filled (lid, user). Returns its lid.
    QCoro::Task<QString> addUserShift(PosUserShift shift);
    // The user's running waiter shift in the current restaurant, or none.
    QCoro::Task<std::optional<PosUserShift>> getOpenUserShift(QString userId);
    // Ends the running waiter shift of the same staff member and start in
    // the current restaurant (its lid changes with each synchronisation
    // round that brings it back). Fails with HandledException
    // "shift_not_found" when none is running, "row_ambiguous" when more than
    // one is, and then stores nothing. Returns the lid it was given.
    QCoro::Task<QString> closeUserShift(PosUserShift shift);
    // The staff member of the waiter shift with that server id, or none.
    QCoro::Task<std::optional<PosUser>> getShiftUser(qint64 shiftId);

    // Stores a cash movement under a new local id, which it returns.
    QCoro::Task<QString> addFinanceTransaction(PosFinanceTransaction transaction);
    // The finance categories of the current restaurant shown on the terminal.
    QCoro::Task<QList<PosFinanceCategory>> getFinanceCategoryList();

    // Whether the user's stored PIN is exactly `pin`. An empty PIN never
    // passes.
    QCoro::Task<bool> checkPin(QString userId, QString pin);

private:
    StoreContext _context;
};

} // namespace quelby
