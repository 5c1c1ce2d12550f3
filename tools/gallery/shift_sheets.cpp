#include "gallery.h"
#include "helpers/clock.h"
#include "providers/provider_tree.h"
#include "screens/cash_shift/cash_shift_add_form.h"
#include "screens/cash_shift/cash_shift_add_screen.h"
#include "screens/user_shift/user_shift_add_form.h"
#include "screens/user_shift/user_shift_add_screen.h"
#include "services/app_context.h"
#include "sheet_setup.h"
#include "widget/dialogs.h"
#include "widget/form_input.h"
#include "widget/navigator.h"
#include "widget/snack_bar.h"

#include <QCoreApplication>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// A clock that always shows the same moment, so the pictures do not change.
// The forms only reach the providers when "Open" is pressed, which the
// gallery never does.
struct ShiftWorld
{
    LunchClock clock;
    AppContext context;
    ProviderTree *tree
        = new ProviderTree(ProviderTree::Options {.clock = &clock, .loadSession = false}, sheetScope());

    ShiftWorld() { context.setClock(clock); }
};

AppContext &context()
{
    return perSheet<ShiftWorld>().context;
}

ProviderTree &providers()
{
    return *perSheet<ShiftWorld>().tree;
}

QWidget *background()
{
    return new QWidget;
}

} // namespace

QList<Sheet> shiftSheets()
{
    return {
        Sheet {u"shift_cash_add_page"_s, [] { return new CashShiftAddScreen(context(), providers()); }, {}},
        Sheet {u"shift_cash_add_refused"_s,
            [] {
                auto *screen = new CashShiftAddScreen(context(), providers());
                QLineEdit *edit = screen->form()->balanceInput()->findChild<QLineEdit *>();
                edit->setText(u"150.5"_s);
                // As after a key that cannot be part of an amount.
                screen->form()->balanceInput()->setError(
                    CashShiftAddForm::tr("Enter an amount, for example 150.50"));
                return screen;
            },
            // The text a failed store shows, in the language of the picture.
            [](Navigator *n) {
                SnackBar::open(
                    n, QCoreApplication::translate("StepFailure", "An error occured while recieving data"));
            }},
        Sheet {u"shift_cash_add_dialog"_s, background,
            [](Navigator *n) {
                showFormDialog(n, CashShiftAddScreen::tr("Start cash shift"),
                    new CashShiftAddForm(context(), providers(), {}, true),
                    {.titleText = [] { return CashShiftAddScreen::tr("Start cash shift"); }, .width = 650});
            }},
        Sheet {u"shift_user_add_page"_s, [] { return new UserShiftAddScreen(context(), providers()); }, {}},
        Sheet {u"shift_user_add_dialog"_s, background,
            [](Navigator *n) {
                showFormDialog(n, UserShiftAddScreen::tr("Start shift"),
                    new UserShiftAddForm(context(), providers(), {}, true),
                    {.titleText = [] { return UserShiftAddScreen::tr("Start shift"); },
                        .height = 200,
                        .width = 650});
            }},
    };
}

} // namespace quelby::gallery
