/*
 * Picks between a form dialog and a navigator route for showing or adding a reservation, and
 * provides the matching way out. The choice is made from the window's width at the moment of the
 * call. A view put in a dialog is constructed with a flag of true, while framePage() wires a
 * page's back bar to back() with false.
 */
#include "screens/reservations/reservation_open.h"

#include "helpers/async.h"
#include "screens/reservations/reservation_details.h"
#include "screens/reservations/reservation_form.h"
#include "widget/back_bar.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"
#include "widget/reservation_screen_args.h"
#include "widget/route_names.h"
#include "widget/wide_watcher.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby::ReservationOpen {

void details(QWidget *context, ProviderTree &providers, qint64 id, const QString &localId)
{
    if (WideWatcher::isWide(context)) {
        fireAndForget(showFormDialog(context, ReservationDetails::tr("Reservation details"),
                          new ReservationDetails(providers, id, localId, true),
                          {.titleText = [] { return ReservationDetails::tr("Reservation details"); },
                              .height = 400,
                              .width = 850}),
            u"ReservationDetails open"_s);
        return;
    }
    if (Navigator *navigator = Navigator::of(context))
        navigator->push(routes::reservationDetails, ReservationDetailsScreenArg {id, localId});
}

void add(QWidget *context, ProviderTree &providers, const QString &tableId)
{
    if (WideWatcher::isWide(context)) {
        // The form opens over the navigator: the widget asking may be the
        // content of the dialog that closes now.
        Navigator *navigator = Navigator::of(context);
        dismissFormDialog(context);
        // `context` is not used from here on, since the dismissal may have destroyed it. Without a
        // navigator the old dialog still closes, but no form opens.
        if (!navigator)
            return;
        fireAndForget(showFormDialog(navigator, ReservationForm::tr("Add new reservation"),
                          new ReservationForm(providers, {.tableId = tableId}, true),
                          {.titleText = [] { return ReservationForm::tr("Add new reservation"); },
                              .height = 400,
                              .width = 850}),
            u"ReservationForm open"_s);
        return;
    }
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        return;
    // The book and the functions menu push the route bare (its defaults are
    // a new reservation without a table); the floor plan names its table.
    if (tableId.isEmpty())
        navigator->push(routes::reservationAdd);
    else
        navigator->push(routes::reservationAdd, ReservationAddScreenArg {.tableId = tableId});
}

void back(QWidget *view, bool dialog)
{
    // `dialog` must tell how the view was opened: popping the route for a view in a dialog would
    // act on the page beneath it.
    if (dialog) {
        dismissFormDialog(view);
        return;
    }
    if (Navigator *navigator = Navigator::of(view))
        navigator->pop();
}

void framePage(QWidget *page, QWidget *content, std::function<QString()> title)
{
    QPointer<QWidget> self(page);
    auto *bar = new BackBar(QString(), QString(), [self] {
        if (self)
            back(self, false);
    });
    // A QWidget subclass paints a style sheet background only with this attribute set.
    page->setAttribute(Qt::WA_StyledBackground, true);
    // The object name is read once, so the page must be named before this call. The id selector
    // keeps the white from spreading to child widgets.
    page->setStyleSheet(u"#"_s + page->objectName() + u" { background: white; }"_s);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(content, 1);
    // The title goes through followLanguage() rather than the bar's constructor, so it can be
    // translated again.
    followLanguage(page, [bar, title] { bar->titleLabel()->setText(title()); });
}

} // namespace quelby::ReservationOpen
