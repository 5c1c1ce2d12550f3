/*
 * Puts the cash shift form on a page under a back bar and ties both to the sign-in: going back
 * restarts it, and a stored shift continues it.
 */
#include "screens/cash_shift/cash_shift_add_screen.h"

#include "screens/cash_shift/cash_shift_add_form.h"
#include "screens/cash_shift/shift_pages.h"
#include "widget/back_bar.h"

#include <QEvent>
#include <QLabel>

namespace quelby {

CashShiftAddScreen::CashShiftAddScreen(AppContext &context, ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _bar(new BackBar(QString(), QString(), [this] { ShiftPages::restartSignIn(this); }))
    , _form(new CashShiftAddForm(
          context, providers, [this] { ShiftPages::continueSignIn(this); }, false))
{
    ShiftPages::arrange(this, _bar, _form);
    // The bar was made without its title, so it is set here once; changeEvent sets it again when
    // the language changes.
    retranslate();
}

void CashShiftAddScreen::retranslate()
{
    _bar->titleLabel()->setText(tr("Start cash shift"));
}

void CashShiftAddScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quelby
