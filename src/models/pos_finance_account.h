#pragma once

#include "models/helpers/record.h"

namespace quelby {

// A finance account of the company, such as a restaurant's till or safe
// (table pos_finance_account).
struct PosFinanceAccount : PosRecord<PosFinanceAccount>
{
    qint64 id = 0;
    QString companyId;
    QString name;
    AccountType accType = AccountType::bankAccount;
    QString currency;

    static const Fields<PosFinanceAccount> &fields();
    bool operator==(const PosFinanceAccount &) const = default;
};

} // namespace quelby
