/*
 * Binds the keys of a finance account to its members and marks all five as required, the account
 * type and currency included.
 */
#include "models/pos_finance_account.h"

namespace quelby {

const Fields<PosFinanceAccount> &PosFinanceAccount::fields()
{
    using R = PosFinanceAccount;
    static const Fields<R> f {
        integer("id", &R::id).required(),
        text("company_id", &R::companyId).required(),
        text("name", &R::name).required(),
        enumeration("acc_type", &R::accType).required(),
        text("currency", &R::currency).required(),
    };
    return f;
}

} // namespace quelby
