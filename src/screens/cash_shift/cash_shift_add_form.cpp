/*
 * Takes the counted cash and stores it as a new cash shift. Typed text goes through the input's
 * filter, which notes whether anything was dropped; balanceEdited then keeps the text and shows or
 * clears the hint, and save() reads the amount from the kept text. `_busy` guards the storing:
 * save() raises it and hands the store step a callback that releases it. The shift record is made
 * with the form, so a second attempt sends the same one.
 */
#include "screens/cash_shift/cash_shift_add_form.h"

#include "helpers/amount_input.h"
#include "helpers/async.h"
#include "models/helpers/uuid_gen.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/cash_shift/current_time.h"
#include "screens/cash_shift/shift_form_parts.h"
#include "services/app_context.h"
#include "stores/shift_store.h"
#include "widget/form_input.h"
#include "widget/rounded_box.h"
#include "widget/small_button.h"
#include "widget/theme.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

CashShiftAddForm::CashShiftAddForm(AppContext &context, ProviderTree &providers, std::function<void()> onSave,
    bool isDialog, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _onSave(std::move(onSave))
    , _isDialog(isDialog)
    , _item(newTimeUuid())
    , _intro(Theme::label(QString(), 16, Theme::text))
    , _openingTime(Theme::label(QString(), 18, Theme::text))
    , _clock(new CurrentTime(context.clock()))
    , _open(new SmallButton({.action = [this] { fireAndForget(save(), u"CashShiftAddForm _save"_s); },
          .style = BtnStyle::red,
          .fontSize = 18}))
{
    _balance = new FormInput({.label = tr("Balance"),
        .hint = u"0"_s,
        .maxLines = 1,
        .keyboardType = KeyboardType::decimal,
        .inputFormatters = {[this](const QString &typed) {
            const QString kept = filterAmountInput(typed);
            // The filter returns just the text, so a drop shows in the length: five characters
            // that come back as four set the flag. It has to be set before balanceEdited reads it
            // for the same edit.
            _refused = kept.size() < typed.size();
            return kept;
        }},
        .onChanged = [this](const QString &text) { balanceEdited(text); }});

    auto *introBox = new RoundedBox(Qt::white, 10);
    auto *introLayout = new QVBoxLayout(introBox);
    introLayout->setContentsMargins(16, 12, 16, 12);
    _intro->setWordWrap(true);
    introLayout->addWidget(_intro);

    auto *body = new QWidget;
    auto *fields = new QVBoxLayout(body);
    fields->setContentsMargins(20, 20, 20, 10);
    fields->setSpacing(10);
    fields->addWidget(introBox);
    fields->addWidget(_balance);
    fields->addWidget(ShiftFormParts::clockRow(_openingTime, _clock));
    fields->addStretch();

    ShiftFormParts::frame(this, body, _open, _isDialog, kDialogWidth);
    retranslate();
}

void CashShiftAddForm::retranslate()
{
    _intro->setText(
        tr("To better manage your cash flows, please count of cash in the cashbox and open the cash shift"));
    _balance->caption()->setText(tr("Balance"));
    _openingTime->setText(tr("Opening time"));
    _open->setText(tr("Open"));
    // An error on show was translated when it was set, so it is set again in the new language. An
    // empty one means that there is nothing to replace.
    if (!_balance->error().isEmpty())
        _balance->setError(tr("Enter an amount, for example 150.50"));
}

void CashShiftAddForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CashShiftAddForm::balanceEdited(const QString &text)
{
    _balanceText = text;
    // Characters that cannot be part of an amount are dropped; say why.
    _balance->setError(_refused ? tr("Enter an amount, for example 150.50") : QString());
}

void CashShiftAddForm::setBusy(bool busy)
{
    _busy = busy;
    _balance->setReadOnly(busy);
}

QCoro::Task<> CashShiftAddForm::save()
{
    // setBusy locks the field but not the button, so this check is what stops a second press while
    // the first is being stored.
    if (_busy)
        co_return;
    setBusy(true);
    _item.startOfShift = readAmountInput(_balanceText);
    // Read at each press, so a retry stores the shift for whoever is acting by then.
    _item.userId = ShiftFormParts::actingUserId();

    QCoro::Task<QString> adding = _providers.restaurant().shifts().addCashShift(_item);
    QCoro::Task<bool> storing = ShiftFormParts::store(
        this, u"CashShiftAddForm _save"_s, std::move(adding), [this] { setBusy(false); });
    // False means that the shift was not stored: the form stays open and `_onSave` does not run.
    if (!co_await std::move(storing))
        co_return;
    // It stays busy until it goes, so "Open" cannot store a second shift.
    ShiftFormParts::finish(this, _isDialog, _onSave);
}

} // namespace quelby
