/*
 * Binds category rows to their members and builds the category list of the cash-movement form. The
 * flat list from choices is what keptChoice checks an earlier choice against, for example after
 * the movement kind has changed.
 */
#include "models/pos_finance_category.h"

#include <algorithm>

namespace quelby {

QString FinanceCategoryChoice::label() const
{
    return isSub ? QStringLiteral(" - ") + name : name;
}

const Fields<PosFinanceCategory> &PosFinanceCategory::fields()
{
    using R = PosFinanceCategory;
    static const Fields<R> f {
        integer("id", &R::id).required(),
        text("restaurant_id", &R::restaurantId).required(),
        text("name", &R::name).required(),
        integer("parent_id", &R::parentId).required(),
        flag("allow_income", &R::allowIncome),
        flag("allow_expense", &R::allowExpense),
        flag("display_pos", &R::displayPos),
        text("uniq_name", &R::uniqName).required(),
    };
    return f;
}

QList<FinanceCategoryChoice> PosFinanceCategory::choices(
    const QList<PosFinanceCategory> &categories, ShiftTransactionType kind)
{
    QList<FinanceCategoryChoice> out;
    const auto allowed = [kind](const PosFinanceCategory &c) {
        switch (kind) {
        case ShiftTransactionType::income:
            return c.allowIncome;
        case ShiftTransactionType::expense:
            return c.allowExpense;
        default:
            return false;
        }
    };
    for (const PosFinanceCategory &top : categories) {
        // Skipping a top-level category also drops its sub-categories, even those that are allowed
        // themselves.
        if (!top.isTopLevel() || !allowed(top))
            continue;
        out.append({top.id, top.name, false});
        // Searches the whole input again, so a sub-category may be stored before its parent. One
        // whose parent is itself a sub-category is not listed.
        for (const PosFinanceCategory &sub : categories) {
            if (!sub.isTopLevel() && sub.parentId == top.id && allowed(sub))
                out.append({sub.id, sub.name, true});
        }
    }
    return out;
}

qint64 PosFinanceCategory::keptChoice(const QList<FinanceCategoryChoice> &choices, qint64 chosenId)
{
    // Zero stands for no choice, so it needs no search.
    if (chosenId <= 0)
        return 0;
    const bool listed = std::any_of(choices.cbegin(), choices.cend(),
        [chosenId](const FinanceCategoryChoice &c) { return c.id == chosenId; });
    return listed ? chosenId : 0;
}

} // namespace quelby
