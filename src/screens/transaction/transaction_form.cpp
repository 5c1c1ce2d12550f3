/*
 * Shows a form that records one cash movement and saves it under the open cash shift. The first
 * showing starts a load of the finance categories, the shift and the restaurant's accounts, and
 * the form then starts as income. Choosing a kind sets the accounts, the transaction type and the
 * amount text that the single amount field edits, and saving builds the movement from that state.
 * What is visible follows from the busy flag and the error: view() turns them into a page index
 * and refresh() applies it, so both must be up to date before a refresh.
 */
#include "screens/transaction/transaction_form.h"

#include "helpers/amount_input.h"
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "models/pos_finance_transaction.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/cash_shift/shift_form_parts.h"
#include "screens/cash_shift/shift_pages.h"
#include "screens/login/step_failure.h"
#include "stores/shift_store.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/form_dropdown.h"
#include "widget/form_input.h"
#include "widget/navigator.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/tab_pad_button.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr int kKindRowHeight = 60;
// The order is shared by position: the kind buttons are created from this array, refresh() matches
// button i to entry i, and retranslate() names buttons 0, 1 and 2. Reordering it means changing
// the captions there too.
const ShiftTransactionType kKinds[] = {
    ShiftTransactionType::income, ShiftTransactionType::expense, ShiftTransactionType::safeDrop};

} // namespace

// Builds all the pages up front, so later steps only switch between them. The save button's
// callback cannot await, so it hands the coroutine to fireAndForget.
TransactionForm::TransactionForm(ProviderTree &providers, bool isDialog, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _isDialog(isDialog)
    , _pages(new QStackedWidget)
    , _footers(new QStackedWidget)
    , _kindRow(new QWidget)
    , _errorLabel(Theme::label(QString(), 18, Theme::text))
    , _save(new SmallButton({.action = [this] { fireAndForget(save(), u"TransactionForm _save"_s); },
          .style = BtnStyle::red,
          .fontSize = 18}))
    , _backButton(new SmallButton({.action = [this] { back(); }, .style = BtnStyle::red, .fontSize = 18}))
{
    auto *kindLayout = new QHBoxLayout(_kindRow);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    kindLayout->setSpacing(6);
    _kindRow->setFixedHeight(kKindRowHeight);
    for (ShiftTransactionType kind : kKinds) {
        auto *button = new TabPadButton(QString(), [this, kind] { setShiftTrType(kind); });
        _kindButtons.append(button);
        kindLayout->addWidget(button);
    }

    const auto fillIn = [] { return tr("Fill in the field"); };
    _amount = new FormInput({.label = tr("Amount"),
        .maxLines = 1,
        .keyboardType = KeyboardType::decimal,
        .inputFormatters = {filterAmountInput},
        .onChanged =
            [this](const QString &text) {
                // The target is looked up on each edit, because the same field serves all kinds:
                // income writes _sumTo, while expense and safe drop write _sumFrom.
                if (amountEditsSumFrom())
                    _sumFrom = text;
                else
                    _sumTo = text;
            },
        .validator = [fillIn](const QString &text) {
            // An amount that reads as zero is refused just like an empty one.
            return text.isEmpty() || readAmountInput(text) == 0 ? fillIn() : QString();
        }});
    _category = new FormDropdown({.label = tr("Category"),
        .onChanged = [this](const QVariant &value) { setCategoryId(value.toLongLong()); },
        .validator = [this, fillIn](const QVariant &value) {
            // A safe drop has no category and its dropdown is hidden, so an unchosen value must
            // not block saving.
            if (_kind == ShiftTransactionType::safeDrop)
                return QString();
            return value.toLongLong() == 0 ? fillIn() : QString();
        }});
    _comment = new FormInput({.label = tr("Comment"), .onChanged = [this](const QString &text) { _commentText = text; }});
    _errorLabel->setWordWrap(true);

    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(20, 20, 20, 10);
    column->setSpacing(10);
    column->addWidget(_kindRow);
    column->addWidget(_amount);
    column->addWidget(_category);
    column->addWidget(_comment);
    column->addStretch();

    auto *errorPage = new QWidget;
    auto *errorColumn = new QVBoxLayout(errorPage);
    errorColumn->setContentsMargins(20, 20, 20, 10);
    errorColumn->addWidget(_errorLabel);
    errorColumn->addStretch();

    // Pages and footers are added in the order of the View enum: busy 0, error 1, fields 2.
    // refresh() uses the enum value as the index into both stacks, so the error page comes with
    // "Back" and the fields come with "Save".
    _pages->addWidget(ShiftFormParts::loaderPage());
    _pages->addWidget(errorPage);
    _pages->addWidget(fields);
    _footers->addWidget(new QWidget);
    _footers->addWidget(_backButton);
    _footers->addWidget(_save);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_pages, 1);
    layout->addWidget(ShiftFormParts::footer(_footers));
    if (_isDialog)
        setMaximumWidth(kDialogWidth);

    followLanguage(this, [this] { retranslate(); });
    // _busy starts as true, so this first refresh selects the loader page. It touches the category
    // dropdown and the kind buttons, which must exist by now.
    refresh();
    ShiftFormParts::whenFirstShown(this, [this] { fireAndForget(loadData(), u"TransactionForm _loadData"_s); });
}

// Busy wins over an error, so a running load or save shows the loader whatever _error holds.
TransactionForm::View TransactionForm::view() const
{
    if (_busy)
        return View::busy;
    return _error ? View::error : View::fields;
}

void TransactionForm::refresh()
{
    const int index = static_cast<int>(view());
    _pages->setCurrentIndex(index);
    _footers->setCurrentIndex(index);
    for (qsizetype i = 0; i < _kindButtons.size(); ++i)
        _kindButtons.at(i)->setSelected(kKinds[i] == _kind);
    _category->setVisible(_kind != ShiftTransactionType::safeDrop);
}

void TransactionForm::setBusy(bool busy)
{
    _busy = busy;
    refresh();
}

void TransactionForm::retranslate()
{
    _kindButtons.at(0)->setText(tr("Income"));
    _kindButtons.at(1)->setText(tr("Expense"));
    _kindButtons.at(2)->setText(tr("Safe drop"));
    _amount->caption()->setText(tr("Amount"));
    _category->caption()->setText(tr("Category"));
    _comment->caption()->setText(tr("Comment"));
    _save->setText(tr("Save"));
    _backButton->setText(tr("Back"));
    if (_noShift || _shiftClosed) {
        _error = _noShift ? noShiftText() : shiftClosedText();
        _errorLabel->setText(*_error);
    }
    // The "Please select" entry is translated text inside the item list, so the list is rebuilt
    // for the new language.
    setCategories();
}

QString TransactionForm::noShiftText()
{
    return tr("There is no open cash shift. Open one before recording cash.");
}

QString TransactionForm::shiftClosedText()
{
    return tr("The cash shift was closed before the movement was saved. Nothing was saved.");
}

// Ends a load or save that failed. _error is set before setBusy(false), because the refresh in
// there picks the page from it; the other way round the fields would appear. The error page offers
// only "Back", so the user leaves the form from here.
void TransactionForm::fail(const QString &text)
{
    _error = text;
    _errorLabel->setText(text);
    setBusy(false);
    SnackBar::open(this, text);
}

QCoro::Task<> TransactionForm::loadData()
{
    setBusy(true);
    _error.reset();
    // The form can be destroyed while the calls below are awaited. Until this pointer is checked,
    // the code uses only locals and static functions, which is why the provider is held in a local
    // reference and noShiftText() is static.
    QPointer<TransactionForm> shown(this);
    RestaurantProvider &restaurant = _providers.restaurant();
    QList<PosFinanceCategory> categories;
    std::optional<PosCashShift> shift;
    std::exception_ptr failure;
    try {
        categories = co_await restaurant.shifts().getFinanceCategoryList();
        shift = co_await restaurant.shifts().getOpenCashShift();
        if (!shift)
            throw HandledException(noShiftText());
    } catch (...) {
        failure = std::current_exception();
    }
    const QString text = failure ? reportStepFailure(u"TransactionForm _loadData"_s, failure) : QString();
    if (!shown)
        co_return;
    _categories = categories;
    _shift = shift;
    _restaurant = restaurant.restaurant();
    if (failure) {
        // The reason stays in the active language, unlike a failure's text.
        _noShift = !shift;
        co_return fail(text);
    }
    setBusy(false);
    // Runs last because it reads _restaurant for the account ids and _categories for the dropdown,
    // both stored just above.
    setShiftTrType(ShiftTransactionType::income);
}

// Switches the form to a kind and resets the amount side that kind does not use. For example, 50
// typed under income sits in _sumTo; a switch to expense sets _sumTo to "0" and shows _sumFrom,
// which income had set to "0". From expense to safe drop the typed amount stays, as both edit
// _sumFrom.
void TransactionForm::setShiftTrType(ShiftTransactionType kind)
{
    // Must be set first: amountEditsSumFrom(), setCategories() and refresh() below all read it.
    _kind = kind;
    // Without a restaurant the account ids fall back to 0, the same value that marks the unused
    // side of an income or expense.
    const qint64 cash = _restaurant ? _restaurant->accRestaurantCashId : 0;
    const qint64 safe = _restaurant ? _restaurant->accRestaurantSafeId : 0;
    switch (kind) {
    case ShiftTransactionType::income:
        _trType = TransactionType::income;
        _accountFrom = 0;
        _sumFrom = u"0"_s;
        _accountTo = cash;
        break;
    case ShiftTransactionType::expense:
        _trType = TransactionType::expense;
        _accountTo = 0;
        _sumTo = u"0"_s;
        _accountFrom = cash;
        break;
    // A safe drop moves money between two own accounts, so both are filled. _sumTo is left as it
    // was, and save() ignores it for this kind.
    default:
        _trType = TransactionType::deposit;
        _accountFrom = cash;
        _accountTo = safe;
        break;
    }
    _amount->setText(amountEditsSumFrom() ? _sumFrom : _sumTo);
    // Error marks from an earlier attempt to save belong to the previous kind, so they are
    // cleared.
    _amount->setError(QString());
    _category->setError(QString());
    setCategories();
    refresh();
}

// Rebuilds the dropdown for the current kind. The selected id goes through keptChoice() against
// the new choices before it is shown, so the field and _categoryId agree. Id 0 is the "Please
// select" entry, which the validator refuses for income and expense.
void TransactionForm::setCategories()
{
    _choices = PosFinanceCategory::choices(_categories, _kind);
    _categoryId = PosFinanceCategory::keptChoice(_choices, _categoryId);
    QList<DropdownEntry> entries {{.value = qint64(0), .text = tr("Please select")}};
    for (const FinanceCategoryChoice &choice : std::as_const(_choices))
        entries.append({.value = choice.id, .text = choice.label()});
    _category->setItems(entries);
    _category->setValue(_categoryId);
}

// Also the dropdown's change handler; writing the value back keeps the widget in step when the id
// is set from code.
void TransactionForm::setCategoryId(qint64 id)
{
    _categoryId = id;
    _category->setValue(id);
}

QCoro::Task<> TransactionForm::save()
{
    // A second tap while a save is running is dropped, so the movement is not sent twice.
    if (_busy)
        co_return;
    if (!FormFieldFrame::validateAll(this)) {
        SnackBar::open(this, tr("The form is invalid"));
        co_return;
    }
    setBusy(true);
    _error = QString();
    const bool safeDrop = _kind == ShiftTransactionType::safeDrop;
    // The movement is built before the await, so it holds the values at the moment of saving. An
    // expense of 40 has 40 on the from side and 0 on the to side; a safe drop of 40 takes both
    // amounts from _sumFrom and sends category 0, even if one was chosen under another kind.
    const PosFinanceTransaction movement(_accountFrom, _accountTo, _commentText, safeDrop ? 0 : _categoryId,
        _shift ? _shift->id : 0, _shift ? _shift->lid : QString(), _kind, readAmountInput(_sumFrom),
        readAmountInput(safeDrop ? _sumFrom : _sumTo), _trType, ShiftFormParts::actingUserId());
    QPointer<TransactionForm> shown(this);
    // Looked up while the form surely exists. The success message goes on the navigator when there
    // is one, since the form itself is closed right after.
    QPointer<Navigator> navigator = Navigator::of(this);
    std::exception_ptr failure;
    bool closed = false;
    try {
        co_await _providers.restaurant().shifts().addFinanceTransaction(movement);
    } catch (const HandledException &e) {
        // The shift was closed (on another till, say) while the form was up:
        // nothing is filed under it.
        closed = e.code == u"cash_shift_closed"_s;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is reported before the check below, so it is not lost when the form was closed
    // during the save.
    const QString text = failure ? reportStepFailure(u"TransactionForm _save"_s, failure) : QString();
    if (!shown)
        co_return;
    if (closed) {
        _shiftClosed = true;
        co_return fail(shiftClosedText());
    }
    if (failure)
        co_return fail(text);
    SnackBar::open(navigator ? static_cast<QWidget *>(navigator) : this, tr("Transaction saved!"));
    // Set directly instead of through setBusy(), so no refresh changes the page just before the
    // form closes.
    _busy = false;
    back();
}

// Leaves the form, both for the "Back" button and after a successful save. The way out depends on
// how it was opened: a dialog is dismissed, a page goes back through ShiftPages.
void TransactionForm::back()
{
    if (_isDialog)
        dismissFormDialog(this);
    else
        ShiftPages::back(this);
}

} // namespace quelby
