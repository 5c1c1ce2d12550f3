/*
 * Joins a back bar and a transaction form into one page. The bar is built with empty texts; its
 * title comes from retranslate(), handed to followLanguage so that it can be set again in another
 * language.
 */
#include "screens/transaction/transaction_screen.h"

#include "screens/cash_shift/shift_pages.h"
#include "screens/transaction/transaction_form.h"
#include "widget/back_bar.h"
#include "widget/follow_language.h"

#include <QLabel>

namespace quelby {

TransactionScreen::TransactionScreen(ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _bar(new BackBar(QString(), QString(), [this] { ShiftPages::back(this); }))
    , _form(new TransactionForm(providers, false))
{
    ShiftPages::arrange(this, _bar, _form);
    followLanguage(this, [this] { retranslate(); });
}

void TransactionScreen::retranslate()
{
    _bar->titleLabel()->setText(tr("Add transaction"));
}

} // namespace quelby
