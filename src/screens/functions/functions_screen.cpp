/*
 * Stacks a back bar over a FunctionsList as one page and hands the list the online mode from the
 * page's argument. The bar's button leaves through ShiftPages::back, and the title is set in
 * retranslate(), which followLanguage runs.
 */
#include "screens/functions/functions_screen.h"

#include "screens/cash_shift/shift_pages.h"
#include "screens/functions/functions_list.h"
#include "widget/back_bar.h"
#include "widget/follow_language.h"

#include <QLabel>

namespace quelby {

FunctionsScreen::FunctionsScreen(
    AppContext &context, ProviderTree &providers, FunctionsScreenArg arg, QWidget *parent)
    : QWidget(parent)
    , _bar(new BackBar(QString(), QString(), [this] { ShiftPages::back(this); }))
    , _list(new FunctionsList(context, providers, arg.onlineMode))
{
    ShiftPages::arrange(this, _bar, _list);
    followLanguage(this, [this] { retranslate(); });
}

void FunctionsScreen::retranslate()
{
    _bar->titleLabel()->setText(tr("Functions"));
}

} // namespace quelby
