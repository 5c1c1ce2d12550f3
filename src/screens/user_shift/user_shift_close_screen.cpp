/*
 * Wraps the shift closing form as a full page, with isDialog false so that it dismisses no dialog.
 * The form goes to the login route by itself after a success, so only the back bar and its title
 * are wired here.
 */
#include "screens/user_shift/user_shift_close_screen.h"

#include "screens/cash_shift/shift_pages.h"
#include "screens/user_shift/user_shift_close_form.h"
#include "widget/back_bar.h"
#include "widget/follow_language.h"

#include <QLabel>

namespace quelby {

UserShiftCloseScreen::UserShiftCloseScreen(AppContext &context, ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _bar(new BackBar(QString(), QString(), [this] { ShiftPages::back(this); }))
    , _form(new UserShiftCloseForm(context, providers, false))
{
    ShiftPages::arrange(this, _bar, _form);
    followLanguage(this, [this] { retranslate(); });
}

void UserShiftCloseScreen::retranslate()
{
    _bar->titleLabel()->setText(tr("Finish shift"));
}

} // namespace quelby
