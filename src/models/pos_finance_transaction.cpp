/*
 * Builds a till movement record from the values its form supplies and ties each member to the
 * field name it is stored under.
 */
#include "models/pos_finance_transaction.h"

namespace quelby {

// The parameters follow a different order from the members, and several neighbours share a type
// (accountFrom and accountTo, sumFrom and sumTo), so the compiler will not notice swapped
// arguments. In the initializers the name outside the parentheses is the member and the one inside
// is the parameter.
PosFinanceTransaction::PosFinanceTransaction(qint64 accountFrom, qint64 accountTo, QString comment,
    qint64 financeCategoryId, qint64 shiftId, QString shiftLid, ShiftTransactionType shiftTrType,
    double sumFrom, double sumTo, TransactionType trType, QString userId)
    : userId(std::move(userId))
    , trType(trType)
    , shiftTrType(shiftTrType)
    , shiftId(shiftId)
    , shiftLid(std::move(shiftLid))
    , accountFrom(accountFrom)
    , accountTo(accountTo)
    , sumFrom(sumFrom)
    , sumTo(sumTo)
    , financeCategoryId(financeCategoryId)
    , comment(std::move(comment))
{ }

// The table is built on the first call and shared by later ones, so the returned reference stays
// valid while the program runs.
const Fields<PosFinanceTransaction> &PosFinanceTransaction::fields()
{
    using R = PosFinanceTransaction;
    static const Fields<R> f {
        text("local_id", &R::localId),
        text("restaurant_id", &R::restaurantId),
        text("user_id", &R::userId),
        enumeration("tr_type", &R::trType),
        enumeration("shift_tr_type", &R::shiftTrType),
        date("tr_date", &R::trDate),
        integer("shift_id", &R::shiftId),
        text("shift_lid", &R::shiftLid),
        integer("account_from", &R::accountFrom),
        integer("account_to", &R::accountTo),
        real("sum_from", &R::sumFrom),
        real("sum_to", &R::sumTo),
        integer("finance_category_id", &R::financeCategoryId),
        text("comment", &R::comment),
        date("created", &R::created),
        integer("sync_date", &R::syncDate),
    };
    return f;
}

} // namespace quelby
