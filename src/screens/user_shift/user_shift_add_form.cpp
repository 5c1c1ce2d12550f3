#include "screens/user_shift/user_shift_add_form.h"

#include "database/provider_tree.h"
#include "database/restaurant_provider.h"
#include "database/session_provider.h"
#include "database/shift_store.h"
#include "helpers/async.h"
#include "models/helpers/uuid_gen.h"
#include "screens/cash_shift/current_time.h"
#include "screens/cash_shift/shift_form_parts.h"
#include "services/app_context.h"
#include "widget/dialogs.h"
#include "widget/small_button.h"
#include "widget/theme.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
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
    _item.lid = newTimeUuid();
    _item.syncDate = 0;

    auto *body = new QWidget;
    auto *fields = new QVBoxLayout(body);
    fields->setContentsMargins(20, 20, 20, 10);
    fields->addWidget(ShiftFormParts::clockRow(_openingTime, _clock));
    fields->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(body, 1);
    layout->addWidget(ShiftFormParts::footer(_open));
    if (_isDialog)
        setMaximumWidth(kDialogWidth);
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
    if (const auto &waiter = SessionProvider::waiter())
        _item.userId = waiter->id;
    else if (const auto &session = SessionProvider::session())
        _item.userId = session->id;
    else
        _item.userId.clear();

    QPointer<UserShiftAddForm> self(this);
    try {
        QCoro::Task<QString> adding = _providers.restaurant().shifts().addUserShift(_item);
        co_await std::move(adding);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        _busy = false;
        ShiftFormParts::reportFailure(this, u"UserShiftAddForm _save"_s, error);
        co_return;
    }
    if (!self)
        co_return;
    _busy = false;
    const std::function<void()> onSave = _onSave;
    if (_isDialog)
        dismissFormDialog(this);
    if (onSave)
        onSave();
}

} // namespace quelby
