/*
 * Draws the shared dialogs, each over the same plain page. The list pairs a sheet name with a
 * small function that opens one dialog in the navigator. These functions run when a sheet is
 * shown, not when the list is built, so the content widgets are made anew for each opening.
 * Callbacks that a dialog needs are left empty, as the picture is taken with the dialog still
 * open.
 */
#include "gallery.h"
#include "widget/dialogs.h"
#include "widget/form_input.h"
#include "widget/navigator.h"
#include "widget/theme.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

QWidget *backdrop()
{
    return column(u"The page under the dialog"_s,
        {Theme::label(u"Orders, tables and the rest of a page stand here."_s, 16, Theme::text)});
}

// The layout makes both inputs children of the form. The stretch at the end keeps them at the top
// when the dialog is taller than they are.
QWidget *sampleForm()
{
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(20, 10, 20, 20);
    layout->addWidget(new FormInput({.value = u"Ana"_s, .label = u"Full name"_s, .maxLines = 1}));
    layout->addWidget(new FormInput({.label = u"Telephone"_s, .maxLines = 1}));
    layout->addStretch();
    return form;
}

// Fills Sheet by position, so the order must follow its fields: the empty braces stand for
// `ready`, which means no extra wait. `small` keeps its default of false.
Sheet dialog(const QString &name, std::function<void(Navigator *)> open, Expect expect = {})
{
    return {name, backdrop, std::move(open), {}, expect};
}

} // namespace

QList<Sheet> dialogSheets()
{
    // The two message sheets and the loading sheet declare what they show; without that, faults()
    // would report their own dialog or spinner.
    return {
        dialog(u"dialog_message"_s,
            [](Navigator *n) { showMessageDialog(n, u"The order was sent to the kitchen"_s, u"OK"_s); },
            {.message = true}),
        dialog(u"dialog_message_switch"_s,
            [](Navigator *n) {
                showMessageDialog(
                    n, u"No connection to the server"_s, u"Retry"_s, {.switchMode = true, .width = 500});
            },
            {.message = true}),
        dialog(u"dialog_confirm"_s, [](Navigator *n) { confirmDialog(n, u"Close the order?"_s, [] {}); }),
        dialog(u"dialog_prompt"_s,
            [](Navigator *n) { showPromptDialog(n, u"Diners"_s, new QLabel(u"  How many guests?"_s)); }),
        dialog(u"dialog_form"_s,
            [](Navigator *n) { showFormDialog(n, u"Guest details"_s, sampleForm(), {.width = 500}); }),
        dialog(u"dialog_loading"_s, [](Navigator *n) { loadingDialog(n, u"Printing..."_s, [] {}); },
            {.spinner = true}),
        dialog(u"dialog_blocking"_s,
            [](Navigator *n) {
                showBlockingDialog(n, u"Card payment"_s, new QLabel(u"  Waiting for the terminal"_s));
            }),
        dialog(u"dialog_courier"_s,
            [](Navigator *n) {
                courierConfirmDialog(n,
                    {.title = [] { return u"Order delivered?"_s; },
                        .message = [] { return u"The customer has the order and has paid."_s; },
                        .cancel = [] { return u"Not yet"_s; },
                        .confirm = [] { return u"Delivered!"_s; }},
                    [] {});
            }),
        dialog(u"dialog_notifications"_s, [](Navigator *n) { showNotificationsDialog(n); }),
    };
}

} // namespace quelby::gallery
