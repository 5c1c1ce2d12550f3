/*
 * Builds the two small forms of the wait list, the invitation to a table and the cancellation with
 * a message, both laid out by layOut() as one field above a footer with the confirm button. The
 * field reports each change into a member, and confirm() copies that value and the callback,
 * dismisses the dialog and calls the callback last. The invitation also refills its tables
 * whenever the restaurant provider changes, which can clear the choice made.
 */
#include "screens/queue/queue_dialogs.h"

#include "providers/restaurant_provider.h"
#include "widget/dialogs.h"
#include "widget/dropdown_box.h"
#include "widget/follow_language.h"
#include "widget/form_dialog_footer.h"
#include "widget/form_dropdown.h"
#include "widget/form_input.h"
#include "widget/small_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kZeroArea = u"00000000-0000-0000-0000-000000000000"_s;

SmallButton *redFooterButton(std::function<void()> action)
{
    return new SmallButton(
        {.action = std::move(action), .style = BtnStyle::red, .fontSize = 18, .height = 48, .radius = 10});
}

// The dialog's one field above the footer with its "Confirm" button, which
// runs `confirm` while the form lives.
template <class Form> SmallButton *layOut(Form *form, QWidget *field)
{
    // A template, because the two forms share no base class that declares confirm(). The button
    // comes back without a text; the caller sets it per language.
    QPointer<Form> self(form);
    SmallButton *button = redFooterButton([self] {
        if (self)
            self->confirm();
    });
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    auto *fields = new QVBoxLayout;
    fields->setContentsMargins(20, 10, 20, 10);
    fields->addWidget(field);
    fields->addStretch();
    column->addLayout(fields, 1);
    column->addWidget(queueFooter({button}));
    return button;
}

} // namespace

// The layout makes the buttons children of the row, so the footer owns them; they stand from left
// to right in the order of the list.
QWidget *queueFooter(const QList<QWidget *> &buttons)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addStretch();
    for (QWidget *button : buttons)
        layout->addWidget(button);
    return new FormDialogFooter(row, 62);
}

// ---- QueueInvitation

QueueInvitation::QueueInvitation(
    RestaurantProvider &restaurant, std::function<void(const QString &)> onConfirm, QWidget *parent)
    : QWidget(parent)
    , _restaurant(restaurant)
    , _onConfirm(std::move(onConfirm))
{
    QPointer<QueueInvitation> self(this);
    _tables = new FormDropdown(
        {.value = QString(), .label = tr("Table"), .onChanged = [self](const QVariant &value) {
             // An invalid value becomes the empty id, which confirm() takes as no table chosen.
             if (self)
                 self->setTableId(value.isValid() ? value.toString() : QString());
         }});
    _confirm = layOut(this, _tables);
    // Registered after layOut(), since the callback uses both the dropdown and the button. It also
    // calls fill(), because the first entry's text is translated.
    followLanguage(this, [this] {
        _tables->caption()->setText(tr("Table"));
        _confirm->setText(tr("Confirm"));
        fill();
    });
    // Tables a sync round brings while the dialog is open are offered too.
    connect(&restaurant, &RestaurantProvider::changed, this, &QueueInvitation::fill);
}

void QueueInvitation::fill()
{
    QList<DropdownEntry> entries {{.value = QString(), .text = tr("Choose a table")}};
    for (const PosTable &table : _restaurant.tables()) {
        if (table.areaId.isEmpty() || table.areaId == kZeroArea)
            continue;
        const QString area = _restaurant.areaMap().value(table.areaId).name;
        // A table "4" in the area "Hall" is offered as "Hall - 4".
        entries.append({.value = table.id, .text = area + u" - "_s + table.name});
    }
    // A chosen table that is no longer offered is no longer chosen.
    const bool offered = std::any_of(entries.cbegin(), entries.cend(),
        [this](const DropdownEntry &entry) { return entry.value.toString() == _tableId; });
    if (!offered)
        _tableId.clear();
    const QList<DropdownEntry> &shown = _tables->box()->entries();
    const bool same = std::equal(entries.cbegin(), entries.cend(), shown.cbegin(), shown.cend(),
        [](const DropdownEntry &a, const DropdownEntry &b) {
            return a.value == b.value && a.text == b.text;
        });
    // Rebuilt only when it changed, so that an open list is not closed by a
    // reload that brought nothing new.
    if (!same)
        _tables->setItems(entries);
    // Runs even when the items stayed, because setTableId() changes _tableId without touching the
    // box.
    _tables->setValue(_tableId);
}

void QueueInvitation::confirm()
{
    if (_tableId.isEmpty())
        return;
    // The value and the callback are copied first, as both are members and the dismissal may take
    // the form with it. The callback then runs with the dialog already dismissed.
    const QString chosen = _tableId;
    auto done = _onConfirm;
    dismissFormDialog(this);
    done(chosen);
}

// ---- QueueCancel

QueueCancel::QueueCancel(std::function<void(const QString &)> onConfirm, QWidget *parent)
    : QWidget(parent)
    , _onConfirm(std::move(onConfirm))
{
    QPointer<QueueCancel> self(this);
    _message
        = new FormInput({.label = tr("Message"), .maxLines = 8, .onChanged = [self](const QString &text) {
                             if (self)
                                 self->_text = text;
                         }});
    _confirm = layOut(this, _message);
    followLanguage(this, [this] {
        _message->caption()->setText(tr("Message"));
        _confirm->setText(tr("Confirm"));
    });
}

void QueueCancel::confirm()
{
    // Copied before the dismissal for the same reason as in QueueInvitation::confirm(); here an
    // empty value goes through.
    const QString message = _text;
    auto done = _onConfirm;
    dismissFormDialog(this);
    done(message);
}

} // namespace quelby
