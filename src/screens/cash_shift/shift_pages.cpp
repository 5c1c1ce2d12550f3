/*
 * Lays out the shift pages and moves between them and the sign-in. Going back pops the page,
 * restarting replaces it, and continuing clears the whole stack first. The first two find the
 * navigator from the page and do nothing if there is none.
 */
#include "screens/cash_shift/shift_pages.h"

#include "helpers/async.h"
#include "widget/back_bar.h"
#include "widget/login_screen_arg.h"
#include "widget/navigator.h"
#include "widget/navigator_helper.h"
#include "widget/route_names.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

void ShiftPages::arrange(QWidget *page, BackBar *bar, QWidget *form)
{
    // A plain child widget does not fill its own background by default; with this it paints the
    // Window colour set below.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(form, 1);
}

void ShiftPages::restartSignIn(QWidget *page)
{
    if (Navigator *navigator = Navigator::of(page))
        navigator->replace(routes::login);
}

void ShiftPages::back(QWidget *page)
{
    if (Navigator *navigator = Navigator::of(page))
        navigator->pop();
}

void ShiftPages::continueSignIn(QWidget *page)
{
    const LoginScreenArg arg {.offline = true, .queue = false, .skipPin = true, .userId = {}};
    fireAndForget(NavigatorHelper::clearStackAndGo(page, routes::login, arg), u"ShiftPages continueSignIn"_s);
}

} // namespace quelby
