#include "screens/transaction/transaction_screen.h"

#include "screens/cash_shift/shift_pages.h"
#include "screens/transaction/transaction_form.h"
#include "widget/back_bar.h"

#include <QEvent>
#include <QLabel>

namespace quelby {

TransactionScreen::TransactionScreen(ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _bar(new BackBar(QString(), QString(), [this] { ShiftPages::back(this); }))
    , _form(new TransactionForm(providers, false))
{
    ShiftPages::arrange(this, _bar, _form);
    retranslate();
}

void TransactionScreen::retranslate()
{
    _bar->titleLabel()->setText(tr("Add transaction"));
}

void TransactionScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quelby
