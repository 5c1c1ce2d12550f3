/*
 * Puts the closing form on a page under a back bar and keeps the bar's title current. The title is
 * worked out afresh from the providers after a restaurant, orders or language change, so it can
 * switch while the page is open.
 */
#include "screens/cash_shift/cash_shift_close_screen.h"

#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/cash_shift/cash_shift_close_form.h"
#include "screens/cash_shift/shift_pages.h"
#include "widget/back_bar.h"
#include "widget/follow_language.h"

#include <QLabel>

namespace quelby {

CashShiftCloseScreen::CashShiftCloseScreen(AppContext &context, ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _bar(new BackBar(QString(), QString(), [this] {
        // The bar is built before the form, so the lambda captures this and reads _form when it is
        // called.
        if (!_form->isClosing())
            ShiftPages::back(this);
    }))
    , _form(new CashShiftCloseForm(context, providers, false))
{
    ShiftPages::arrange(this, _bar, _form);
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &CashShiftCloseScreen::retranslate);
    // Without an orders provider, the restaurant and the language still refresh the title.
    if (OrdersProvider *orders = providers.dependent<OrdersProvider>())
        connect(orders, &OrdersProvider::changed, this, &CashShiftCloseScreen::retranslate);
    followLanguage(this, [this] { retranslate(); });
}

void CashShiftCloseScreen::retranslate()
{
    _bar->titleLabel()->setText(CashShiftCloseForm::title(_providers));
}

} // namespace quelby
