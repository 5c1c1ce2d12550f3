#pragma once

#include "models/helpers/record.h"

namespace quelby {

// Money put into or taken out of the till outside of sales, or moved to the
// safe (table pos_finance_transaction, which has no key: a movement is
// inserted once, when it is recorded).
struct PosFinanceTransaction : PosRecord<PosFinanceTransaction>
{
    QString localId;
    QString restaurantId;
    QString userId;
    TransactionType trType = TransactionType::expense;
    ShiftTransactionType shiftTrType = ShiftTransactionType::none;
    QString trDate;
    qint64 shiftId = 0;
    QString shiftLid;
    qint64 accountFrom = 0;
    qint64 accountTo = 0;
    double sumFrom = 0;
    double sumTo = 0;
    qint64 financeCategoryId = 0;
    QString comment;
    QString created;
    qint64 syncDate = 0;

    PosFinanceTransaction() = default;
    // The values the cash-movement form always gives; the identity, restaurant
    // and dates are filled when the movement is stored.
    PosFinanceTransaction(qint64 accountFrom, qint64 accountTo, QString comment, qint64 financeCategoryId,
        qint64 shiftId, QString shiftLid, ShiftTransactionType shiftTrType, double sumFrom, double sumTo,
        TransactionType trType, QString userId);

    static const Fields<PosFinanceTransaction> &fields();
    bool operator==(const PosFinanceTransaction &) const = default;
};

} // namespace quelby
