/*
 * Wraps the shift opening form as a full page, with isDialog false so that it has no dialog to
 * close. Both ways out belong to the sign-in: the back bar restarts it, and the callback given to
 * the form continues it.
 */
#include "screens/user_shift/user_shift_add_screen.h"

#include "screens/cash_shift/shift_pages.h"
#include "screens/user_shift/user_shift_add_form.h"
#include "widget/back_bar.h"

#include <QEvent>
#include <QLabel>

namespace quelby {

UserShiftAddScreen::UserShiftAddScreen(AppContext &context, ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _bar(new BackBar(QString(), QString(), [this] { ShiftPages::restartSignIn(this); }))
    , _form(new UserShiftAddForm(
          context, providers, [this] { ShiftPages::continueSignIn(this); }, false))
{
    ShiftPages::arrange(this, _bar, _form);
    retranslate();
}

void UserShiftAddScreen::retranslate()
{
    _bar->titleLabel()->setText(tr("Start shift"));
}

void UserShiftAddScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quelby
