#pragma once

#include "models/helpers/record.h"

namespace quelby {

// One entry of the cash-movement form's category list.
struct FinanceCategoryChoice
{
    qint64 id = 0;
    QString name;
    bool isSub = false; // a sub-category, listed under its top-level category

    // The shown text: a sub-category's name comes after " - ".
    QString label() const;
    bool operator==(const FinanceCategoryChoice &) const = default;
};

// A category of cash movements (table pos_finance_category). Categories form
// a two-level tree by `parentId`.
struct PosFinanceCategory : PosRecord<PosFinanceCategory>
{
    qint64 id = 0;
    QString restaurantId;
    QString name;
    qint64 parentId = 0;
    bool allowIncome = false;
    bool allowExpense = false;
    bool displayPos = false;
    QString uniqName;

    bool isTopLevel() const { return parentId <= 0; }

    // The categories offered for a movement of `kind`, in stored order: each
    // allowed top-level category followed by its allowed sub-categories.
    // Income offers the `allowIncome` ones, expense the `allowExpense` ones,
    // any other kind none. The form puts its own "choose" entry (0) first.
    static QList<FinanceCategoryChoice> choices(
        const QList<PosFinanceCategory> &categories, ShiftTransactionType kind);
    // The chosen category id kept when it is among `choices`, otherwise 0.
    static qint64 keptChoice(const QList<FinanceCategoryChoice> &choices, qint64 chosenId);

    static const Fields<PosFinanceCategory> &fields();
    bool operator==(const PosFinanceCategory &) const = default;
};

} // namespace quelby
