#pragma once

#include "models/pos_cash_shift.h"
#include "models/pos_enums.h"
#include "models/pos_finance_category.h"
#include "models/pos_restaurant.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;

namespace quelby {

class FormDropdown;
class FormInput;
class ProviderTree;
class SmallButton;
class TabPadButton;

// Records one cash movement of the open cash shift: money into the till,
// out of it, or into the safe. The kind decides the accounts, the codes and
// which amount the field edits; income and expense need a category of the
// kind. Without an open cash shift only the reason and "Back" are shown.
class TransactionForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDialogWidth = 650;

    enum class View { busy, error, fields };

    TransactionForm(ProviderTree &providers, bool isDialog, QWidget *parent = nullptr);

    bool isDialog() const { return _isDialog; }
    bool isBusy() const { return _busy; }
    View view() const;
    QString errorText() const { return _error.value_or(QString()); }

    ShiftTransactionType kind() const { return _kind; }
    QString sumFromText() const { return _sumFrom; }
    QString sumToText() const { return _sumTo; }
    qint64 categoryId() const { return _categoryId; }

    QList<TabPadButton *> kindButtons() const { return _kindButtons; }
    FormInput *amountInput() const { return _amount; }
    FormDropdown *categoryInput() const { return _category; }
    FormInput *commentInput() const { return _comment; }
    SmallButton *saveButton() const { return _save; }
    SmallButton *backButton() const { return _backButton; }
    QLabel *errorLabel() const { return _errorLabel; }

    void setShiftTrType(ShiftTransactionType kind);
    void setCategoryId(qint64 id);
    // "Save".
    QCoro::Task<> save();
    // "Back".
    void back();

private:
    QCoro::Task<> loadData();
    void retranslate();
    void setBusy(bool busy);
    void setCategories();
    void refresh();
    void fail(const QString &text);
    static QString noShiftText();
    static QString shiftClosedText();
    bool amountEditsSumFrom() const { return _kind != ShiftTransactionType::income; }

    ProviderTree &_providers;
    bool _isDialog;
    bool _busy = true;
    std::optional<QString> _error;
    bool _noShift = false; // the error is the missing cash shift
    bool _shiftClosed = false; // the error is the shift closed before the save
    ShiftTransactionType _kind = ShiftTransactionType::income;
    TransactionType _trType = TransactionType::income;
    qint64 _accountFrom = 0;
    qint64 _accountTo = 0;
    QString _sumFrom = QStringLiteral("0");
    QString _sumTo = QStringLiteral("0");
    QString _commentText;
    qint64 _categoryId = 0;
    QList<FinanceCategoryChoice> _choices;
    QList<PosFinanceCategory> _categories;
    std::optional<PosCashShift> _shift;
    std::optional<PosRestaurant> _restaurant;

    QStackedWidget *_pages;
    QStackedWidget *_footers;
    QList<TabPadButton *> _kindButtons;
    QWidget *_kindRow;
    FormInput *_amount;
    FormDropdown *_category;
    FormInput *_comment;
    QLabel *_errorLabel;
    SmallButton *_save;
    SmallButton *_backButton;
};

} // namespace quelby
