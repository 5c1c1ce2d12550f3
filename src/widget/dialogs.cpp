/*
 * Builds the application's dialogs and puts them on the navigator found above the caller's
 * context. A guarded dialog first asks its kind's DialogGuard for admission, then builds a route
 * with a box and usually a fitter that sizes it to the window. present() hands the route to the
 * guard, opens it and gives back a task that ends when the route closes. Buttons close their
 * dialog through the guard before they run the caller's action. The guards are process-wide, so a
 * kind that is open anywhere refuses a second request. The notifications panel takes a shorter
 * way, with no guard.
 */
#include "dialogs.h"

#include "alert_box.h"
#include "courier_button.h"
#include "dialog_guard.h"
#include "follow_language.h"
#include "form_dialog_route.h"
#include "header_dialog_box.h"
#include "helpers/async.h"
#include "helpers/completion.h"
#include "helpers/log_helper.h"
#include "loader.h"
#include "login_screen_arg.h"
#include "navigator.h"
#include "navigator_helper.h"
#include "notifications_list.h"
#include "overlay_route.h"
#include "route_names.h"
#include "small_button.h"
#include "theme.h"
#include "wide_watcher.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The completion is completed before anyone waits on it, so a caller that awaits a refused dialog
// goes on at once instead of hanging.
QCoro::Task<> alreadyClosed()
{
    auto done = Completion::create();
    done->complete();
    return Completion::wait(done);
}

// The refusal of a request: the content the caller gave goes, the task ends.
QCoro::Task<> refuse(QWidget *content = nullptr)
{
    // Content that already has a parent belongs to that parent and is left alone. The rest goes by
    // deleteLater(), so the caller's pointer stays good until control is back in the event loop.
    if (content && !content->parent())
        content->deleteLater();
    return alreadyClosed();
}

// Null means there is nowhere to show a dialog, and the callers treat it as a refusal. They look
// the navigator up before they ask the guard, so a missing one is logged even when the guard would
// refuse as well.
Navigator *navigatorOf(QWidget *context, const QString &function)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        loge(function + u": no navigator above the context"_s);
    return navigator;
}

// Shows the route as the guard's dialog; logs the closed line when it goes.
QCoro::Task<> present(
    DialogGuard &guard, Navigator *navigator, OverlayRoute *route, const QString &closedLine)
{
    // The guard takes the route before the overlay opens, so the kind already counts as open if
    // anything asks for it during the opening. It also connects to finished first, and so has let
    // go by the time the closed line is logged. An empty closedLine logs nothing.
    guard.hold(route);
    if (!closedLine.isEmpty())
        QObject::connect(route, &OverlayRoute::finished, [closedLine] { logd(closedLine); });
    navigator->openOverlay(route);
    return Completion::wait(route->closed());
}

// The red and white buttons of the dialogs.
SmallButton *dialogButton(const QString &label, BtnStyle style, std::function<void()> action)
{
    return new SmallButton({.text = label,
        .action = std::move(action),
        .style = style,
        .fontSize = 17,
        .height = 48,
        .radius = 10,
        .noShadow = true,
        .sideSpace = 16});
}

QLabel *wrappedLabel(
    const QString &content, int pixelSize, const QColor &color, QFont::Weight weight = QFont::Normal)
{
    auto *label = Theme::label(Theme::shortText(content), pixelSize, color, weight);
    label->setWordWrap(true);
    label->setMinimumWidth(1); // a word longer than the window is cut; it never widens the dialog
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A text of an alert box takes the width of its longest line, as far as the
// window leaves room (40 pixels each side, 24 inside the box).
void fitTextWidth(QLabel *label, QSize area)
{
    // The longest line decides, not the sum of them. In a window 400 wide the limit is 400 - 80 -
    // 48 = 272: a longest line of 150 gives a label of 152, one of 300 gives 272 and wraps. The
    // lower bound of 1 keeps the width positive in a very narrow window.
    int natural = 0;
    for (const QString &line : label->text().split(u'\n'))
        natural = qMax(natural, label->fontMetrics().horizontalAdvance(line) + 2);
    label->setFixedWidth(qMax(1, qMin(natural, area.width() - 80 - 48)));
}

// A button whose text is the dialogs' own: it follows the language.
template <class Button> Button *ownText(Button *button, const char *sourceText)
{
    // The lambda keeps the bare pointer, so sourceText must outlive the button; the callers pass
    // string literals. They mark them with QT_TRANSLATE_NOOP under the same "Dialogs" context that
    // is looked up here, otherwise the translation would not be found.
    followLanguage(button,
        [button, sourceText] { button->setText(QCoreApplication::translate("Dialogs", sourceText)); });
    return button;
}

// Runs the action after the dismiss, guarding against a missing one.
std::function<void()> then(std::function<void()> dismiss, std::function<void()> action)
{
    // The order matters: the dismiss empties the guard, so the action may open another dialog of
    // the same kind. Run the other way round, that new dialog would be refused because the old one
    // is still held.
    return [dismiss = std::move(dismiss), action = std::move(action)] {
        dismiss();
        if (action)
            action();
    };
}

// A bottom sheet on white: the title over the content; a tap outside closes it.
// `heading`, when given, receives the title's label.
OverlayRoute *bottomSheet(const QString &title, QWidget *content, QLabel **heading = nullptr)
{
    auto *route = new OverlayRoute;
    route->setDismissOnTapOutside(true);
    auto *sheet = new RoundedBox(Qt::white);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *titleLabel = Theme::label(title, 22, Qt::black, QFont::Bold);
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addWidget(content);
    // Handed out for a caller whose title changes while the sheet is open, as the courier
    // confirmation's does on a language switch.
    if (heading)
        *heading = titleLabel;
    route->setBox(sheet, OverlayRoute::Placement::bottom);
    return route;
}

} // namespace

// The returned task ends when the dialog closes, whichever button closed it. A refused request
// returns a finished task and does not run ackCallback, so a caller must not take the end of the
// task as proof that the user has read the message.
QCoro::Task<> showMessageDialog(
    QWidget *context, const QString &message, const QString &buttonText, MessageDialogOptions options)
{
    logd(u"showAckDialog - "_s + message);
    DialogGuard &guard = DialogGuard::message();
    Navigator *navigator = navigatorOf(context, u"showMessageDialog"_s);
    if (!guard.admit() || !navigator)
        return refuse();

    auto *route = new OverlayRoute;
    route->setBarrierColor(options.barrierColor);
    auto *box = new AlertBox(options.bkgColor);
    auto *label = wrappedLabel(message, 18, options.txtColor);
    // With a height the message is centred in a box of that height.
    auto *messageBox = new QWidget;
    auto *messageLayout = new QVBoxLayout(messageBox);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->addWidget(label, 0, Qt::AlignCenter);
    box->addContent(messageBox);

    QList<QWidget *> actions;
    actions.append(dialogButton(buttonText, BtnStyle::red,
        then([navigator] { dismissMessageDialog(navigator); }, options.ackCallback)));
    if (options.switchMode) {
        // Held weakly because this button still needs the navigator after the dismiss: if it is
        // gone by then, the switch to the login page is dropped.
        QPointer<Navigator> where = navigator;
        actions.append(ownText(
            dialogButton(QString(), BtnStyle::red,
                [where] {
                    dismissMessageDialog(where);
                    if (!where)
                        return;
                    fireAndForget(NavigatorHelper::clearStackAndGo(where, routes::login,
                                      LoginScreenArg {.offline = true, .queue = false, .skipPin = true}),
                        u"showMessageDialog switchMode"_s);
                }),
            QT_TRANSLATE_NOOP("Dialogs", "Continue offline")));
    }
    box->setActions(actions, AlertBox::Actions::spread);

    // A fixed width goes to both the label and its box, so that the text wraps inside the box: 400
    // asked for in an area 360 wide becomes 310. A height is capped at 70 % of the area less 70:
    // 300 asked for in an area 500 high becomes 280. Without a width the text decides.
    route->setFitter([label, messageBox, options](QSize area) {
        if (options.width) {
            const int width = qMax(1, qMin(*options.width, area.width() - 50));
            label->setFixedWidth(width);
            messageBox->setFixedWidth(width);
        } else {
            fitTextWidth(label, area);
        }
        if (options.height)
            messageBox->setFixedHeight(qMax(0, qMin(*options.height, qRound(0.7 * area.height() - 70))));
    });
    route->setBox(box, OverlayRoute::Placement::center);
    return present(guard, navigator, route, u"Ack dialog has been dismissed"_s);
}

// There is no task to wait for: the answer comes only through the two callbacks. When the request
// is refused neither of them runs.
void confirmDialog(
    QWidget *context, const QString &message, std::function<void()> onConfirm, ConfirmDialogOptions options)
{
    logd(u"confirmDialog - "_s + message);
    DialogGuard &guard = DialogGuard::confirm();
    Navigator *navigator = navigatorOf(context, u"confirmDialog"_s);
    if (!guard.admit() || !navigator)
        return;

    auto *route = new OverlayRoute;
    auto *box = new AlertBox(Theme::lightGreen);
    auto *label = wrappedLabel(message, 18, Theme::text);
    box->addContent(label, Qt::AlignCenter);
    const auto dismiss = [navigator] { dismissDialog(navigator); };
    auto *cancel
        = dialogButton(options.cancelButtonText, BtnStyle::white, then(dismiss, options.cancelCallback));
    // A text given by the caller stays as it is, while the default one is translated again on each
    // language change. The same holds for the confirm button below.
    if (options.cancelButtonText.isEmpty())
        ownText(cancel, QT_TRANSLATE_NOOP("Dialogs", "No"));
    auto *confirm
        = dialogButton(options.confirmButtonText, BtnStyle::red, then(dismiss, std::move(onConfirm)));
    if (options.confirmButtonText.isEmpty())
        ownText(confirm, QT_TRANSLATE_NOOP("Dialogs", "Yes"));
    box->setActions({cancel, confirm}, AlertBox::Actions::end);
    route->setFitter([label](QSize area) { fitTextWidth(label, area); });
    route->setBox(box, OverlayRoute::Placement::center);
    fireAndForget(
        present(guard, navigator, route, u"Confirm dialog has been dismissed"_s), u"confirmDialog"_s);
}

// In a narrow window the prompt is a bottom sheet, otherwise a centred box with a header. Both are
// held by the same guard, so dismissPromptDialog() closes either.
QCoro::Task<> showPromptDialog(
    QWidget *context, const QString &title, QWidget *content, PromptDialogOptions options)
{
    logd(u"showPromptDialog - "_s + title);
    DialogGuard &guard = DialogGuard::prompt();
    Navigator *navigator = navigatorOf(context, u"showPromptDialog"_s);
    if (!guard.admit() || !navigator)
        return refuse(content);

    // The form is chosen once, when the prompt opens.
    if (!WideWatcher::isWideWidth(navigator->width()))
        return present(guard, navigator, bottomSheet(title, content), QString());

    auto *route = new OverlayRoute;
    auto *box = new HeaderDialogBox(title, 350,
        then([navigator] { dismissPromptDialog(navigator); }, options.cancelCallback), Qt::white, 10);
    box->setContent(content);
    // The height limit is 520 once the window is 660 or higher; below that it is the window's
    // height less 140, such as 460 in a window 600 high.
    route->setFitter([box](QSize area) { box->fit(area, qMin(520, area.height() - 140)); });
    route->setBox(box, OverlayRoute::Placement::center);
    return present(guard, navigator, route, u"promptDialog dialog has been dismissed"_s);
}

QCoro::Task<> showFormDialog(
    QWidget *context, const QString &title, QWidget *content, FormDialogOptions options)
{
    logd(u"showFormDialog - "_s + title);
    DialogGuard &guard = DialogGuard::form();
    Navigator *navigator = navigatorOf(context, u"showFormDialog"_s);
    if (!guard.admit() || !navigator)
        return refuse(content);

    // What the user's own close does: dismiss first, then cancelCallback. Code that calls
    // dismissFormDialog() directly skips cancelCallback and mayClose alike.
    std::function<void()> close = then([navigator] { dismissFormDialog(navigator); }, options.cancelCallback);
    if (options.mayClose) {
        // The earlier close is moved into the new one before the assignment, so the inner call
        // runs the plain close and not itself. When mayClose answers false, the dialog stays and
        // cancelCallback does not run.
        close = [close = std::move(close), mayClose = std::move(options.mayClose)] {
            if (mayClose())
                close();
        };
    }
    auto *route = new FormDialogRoute(title, content, options.width, options.height, std::move(close));
    if (options.titleText)
        route->followTitle(std::move(options.titleText));
    if (options.contentHeight)
        route->setContentHeight(std::move(options.contentHeight));
    return present(guard, navigator, route, u"Form dialog has been dismissed"_s);
}

std::function<int(int width)> heightForWidthOf(QWidget *content)
{
    // The weak pointer lets the function outlive the content. A widget whose height does not
    // depend on its width answers -1, which contentHeight takes as unknown, just like the 0 given
    // here.
    return [content = QPointer<QWidget>(content)](
               int width) { return content ? content->heightForWidth(width) : 0; };
}

// The caller ends the wait with dismissLoadingDialog() when its work is done, and onCancel does
// not run then. Only the Cancel button runs it, after the dialog has been dismissed.
void loadingDialog(QWidget *context, const QString &message, std::function<void()> onCancel)
{
    logd(u"loadingDialog - "_s + message);
    DialogGuard &guard = DialogGuard::loading();
    Navigator *navigator = navigatorOf(context, u"loadingDialog"_s);
    if (!guard.admit() || !navigator)
        return;

    auto *route = new OverlayRoute;
    auto *box = new AlertBox(Theme::grey);
    box->addContent(new Loader(Qt::white, 36, 0), Qt::AlignCenter);
    box->addContentSpacing(16);
    // Dark grey, as on the message dialog: white reads on the grey box at
    // only 2.2:1 and amber at 1.5:1, dark grey at 5.3:1.
    auto *label = wrappedLabel(message, 18, Theme::text);
    box->addContent(label, Qt::AlignCenter);
    auto *cancel = ownText(new QPushButton, QT_TRANSLATE_NOOP("Dialogs", "Cancel"));
    cancel->setFlat(true);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setFont(Theme::font(17, QFont::Medium));
    QPalette palette = cancel->palette();
    palette.setColor(QPalette::ButtonText, Theme::text);
    cancel->setPalette(palette);
    cancel->setMinimumHeight(40);
    QObject::connect(cancel, &QPushButton::clicked,
        then([navigator] { dismissLoadingDialog(navigator); }, std::move(onCancel)));
    box->setActions({cancel}, AlertBox::Actions::end);
    route->setFitter([label](QSize area) { fitTextWidth(label, area); });
    route->setBox(box, OverlayRoute::Placement::center);
    fireAndForget(
        present(guard, navigator, route, u"Loading dialog has been dismissed"_s), u"loadingDialog"_s);
}

// The header box gets an empty close action, so the caller is expected to end this dialog with
// dismissBlockingDialog(). Unlike the other kinds, opening it logs no line of its own.
QCoro::Task<> showBlockingDialog(QWidget *context, const QString &title, QWidget *content)
{
    DialogGuard &guard = DialogGuard::blocking();
    Navigator *navigator = navigatorOf(context, u"showBlockingDialog"_s);
    if (!guard.admit() || !navigator)
        return refuse(content);

    auto *route = new OverlayRoute;
    route->setBarrierColor(Theme::lightGreen); // nothing of the page shows
    auto *box = new HeaderDialogBox(title, 450, {}, Theme::lightGreen, 5);
    box->setContent(content);
    // The limit is 350 from a window height of 490 up; a window 400 high leaves 260.
    route->setFitter([box](QSize area) { box->fit(area, qMin(350, area.height() - 140)); });
    route->setBox(box, OverlayRoute::Placement::center);
    return present(guard, navigator, route, u"Blocking dialog has been dismissed"_s);
}

void courierConfirmDialog(QWidget *context, CourierConfirmTexts texts, std::function<void()> onConfirm)
{
    // The title and message functions are called here, before the guard is asked, so both must be
    // set even for a request that is then refused.
    logd(u"courierDialog - "_s + texts.title() + u' ' + texts.message());
    DialogGuard &guard = DialogGuard::courier();
    Navigator *navigator = navigatorOf(context, u"courierDialog"_s);
    if (!guard.admit() || !navigator)
        return;

    const bool wide = WideWatcher::isWideWidth(navigator->width());
    const auto dismiss = [navigator] { dismissCourierDialog(navigator); };
    // The buttons, the message and the heading start without text. The followLanguage() call below
    // fills them in for both layouts, so the two branches only place the widgets.
    auto *cancel = new CourierButton({.action = dismiss, .style = CourierBtnStyle::grey});
    auto *confirm
        = new CourierButton({.action = then(dismiss, std::move(onConfirm)), .style = CourierBtnStyle::red});
    auto *label = Theme::label(QString(), 16, Theme::courierText);
    label->setWordWrap(true);
    QLabel *heading = nullptr;
    OverlayRoute *route = nullptr;

    if (!wide) {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        column->addWidget(label);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        // Equal stretch gives both buttons half of the sheet's width, whatever the length of their
        // texts.
        row->addWidget(cancel, 1);
        row->addWidget(confirm, 1);
        column->addLayout(row);
        route = bottomSheet(QString(), body, &heading);
    } else {
        route = new OverlayRoute;
        auto *box = new AlertBox(Qt::white, 10);
        heading = Theme::label(QString(), 22, Theme::courierText, QFont::Bold);
        heading->setWordWrap(true);
        heading->setFixedWidth(375);
        box->addContent(heading);
        box->addContentSpacing(12);
        label->setFixedWidth(375);
        box->addContent(label);
        // Whole-number division gives 182, so two buttons and the gap of 10 take 374 and fit the
        // text width of 375.
        const int buttonWidth = (375 - 10) / 2;
        cancel->setFixedWidth(buttonWidth);
        confirm->setFixedWidth(buttonWidth);
        box->setActions({cancel, confirm}, AlertBox::Actions::center, 10);
        route->setBox(box, OverlayRoute::Placement::center);
    }
    // One follower, tied to the label, renews all four texts together, so all four functions must
    // be set. It comes after the branches because the heading exists only then, and it moves texts
    // away, so nothing below may use them.
    followLanguage(label, [texts = std::move(texts), heading, label, cancel, confirm] {
        heading->setText(texts.title());
        label->setText(texts.message());
        cancel->setText(texts.cancel());
        confirm->setText(texts.confirm());
    });
    // The bottom sheet passes an empty line and closes without a log entry, as the prompt's sheet
    // does.
    fireAndForget(
        present(guard, navigator, route, wide ? u"courierDialog dialog has been dismissed"_s : QString()),
        u"courierDialog"_s);
}

void showNotificationsDialog(QWidget *context, ProviderTree *providers)
{
    logd(u"showNotificationsDialog"_s);
    Navigator *navigator = navigatorOf(context, u"showNotificationsDialog"_s);
    if (!navigator)
        return;
    // With no guard to hold the route, this function connects the closed line and opens the
    // overlay itself instead of using present().
    auto *route = new OverlayRoute;
    route->setDismissOnTapOutside(true);
    route->setBox(new NotificationsList(providers), OverlayRoute::Placement::topRight);
    QObject::connect(
        route, &OverlayRoute::finished, [] { logd(u"Notifications dialog has been dismissed"_s); });
    navigator->openOverlay(route);
}

// The context is not used, here or in the dismiss functions below: the guard knows its own dialog.
// A null context is therefore fine, which the "Continue offline" button relies on when its
// navigator is gone. With no dialog open the call only logs.
void dismissMessageDialog(QWidget *)
{
    DialogGuard::message().dismiss();
}

void dismissDialog(QWidget *)
{
    DialogGuard::confirm().dismiss();
}

void dismissPromptDialog(QWidget *)
{
    DialogGuard::prompt().dismiss();
}

// Closes the form without asking mayClose, so a form can end itself after saving even while it
// refuses the user's close.
void dismissFormDialog(QWidget *)
{
    DialogGuard::form().dismiss();
}

void dismissLoadingDialog(QWidget *)
{
    DialogGuard::loading().dismiss();
}

void dismissBlockingDialog(QWidget *)
{
    DialogGuard::blocking().dismiss();
}

// Both buttons of the courier confirmation come through here, in the sheet as in the centred box.
void dismissCourierDialog(QWidget *)
{
    DialogGuard::courier().dismiss();
}

} // namespace quelby
