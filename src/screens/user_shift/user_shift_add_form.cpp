/*
 * Prepares one shift record at construction and stores it when the button is pressed. save() adds
 * the acting user, passes the record to the shift store and, on success, leaves the ending of the
 * form to ShiftFormParts::finish. _busy spans the wait, so a second press during it does nothing.
 */
#include "screens/user_shift/user_shift_add_form.h"

#include "helpers/async.h"
#include "models/helpers/uuid_gen.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/cash_shift/current_time.h"
#include "screens/cash_shift/shift_form_parts.h"
#include "services/app_context.h"
#include "stores/shift_store.h"
#include "widget/small_button.h"
#include "widget/theme.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

UserShiftAddForm::UserShiftAddForm(AppContext &context, ProviderTree &providers, std::function<void()> onSave,
    bool isDialog, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _onSave(std::move(onSave))
    , _isDialog(isDialog)
    , _openingTime(Theme::label(QString(), 18, Theme::text))
    , _clock(new CurrentTime(context.clock()))
    , _open(new SmallButton({.action = [this] { fireAndForget(save(), u"UserShiftAddForm _save"_s); },
          .style = BtnStyle::red,
          .fontSize = 18}))
{
    _item.id = 0;
    // Made here and not in save(): a new lid at each press would turn a retry into a different
    // shift.
    _item.lid = newTimeUuid();
    _item.syncDate = 0;

    auto *body = new QWidget;
    auto *fields = new QVBoxLayout(body);
    fields->setContentsMargins(20, 20, 20, 10);
    fields->addWidget(ShiftFormParts::clockRow(_openingTime, _clock));
    fields->addStretch();

    ShiftFormParts::frame(this, body, _open, _isDialog, kDialogWidth);
    // A LanguageChange event comes only with a later switch, so the first texts are set by hand.
    retranslate();
}

void UserShiftAddForm::retranslate()
{
    _openingTime->setText(tr("Opening time"));
    _open->setText(tr("Open"));
}

void UserShiftAddForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

QCoro::Task<> UserShiftAddForm::save()
{
    if (_busy)
        co_return;
    _busy = true;
    // Looked up at each press, so the shift goes to whoever is acting when it is opened.
    _item.userId = ShiftFormParts::actingUserId();
    QCoro::Task<QString> adding = _providers.restaurant().shifts().addUserShift(_item);
    QCoro::Task<bool> storing = ShiftFormParts::store(
        this, u"UserShiftAddForm _save"_s, std::move(adding), [this] { _busy = false; });
    // On false no member is touched here; the callback given to store() is the way _busy gets
    // released.
    if (!co_await std::move(storing))
        co_return;
    _busy = false;
    ShiftFormParts::finish(this, _isDialog, _onSave);
}

} // namespace quelby
