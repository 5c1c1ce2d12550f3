/*
 * Collects a guest's data in the JSON object _entry and sends it to the server as a UsersQueue.
 * The fields write into _entry through onFormChanged(); save() checks them and starts send(),
 * which keeps the form busy while it waits. A success reloads the wait list and closes the form, a
 * failure is reported, and a request that may have arrived goes on to settleLost(), which reads
 * the list again before a second save is offered. QueueAddScreen puts the same form on a page of
 * its own, and _dialog tells the form which of the two ways it is shown.
 */
#include "screens/queue/queue_form.h"

#include "helpers/async.h"
#include "helpers/clock.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "models/api/users_queue.h"
#include "network/queue_api.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/cash_shift/shift_form_parts.h"
#include "screens/network_failure.h"
#include "screens/queue/queue_dialogs.h"
#include "sync/order_polling.h"
#include "sync/sync_provider.h"
#include "widget/back_bar.h"
#include "widget/dialogs.h"
#include "widget/flex_row.h"
#include "widget/follow_language.h"
#include "widget/form_button_group.h"
#include "widget/form_input.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// A label at the left (3) and its control (6).
QWidget *fieldRow(QLabel *label, QWidget *control)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    label->setWordWrap(true);
    layout->addWidget(label, 3, Qt::AlignVCenter);
    layout->addWidget(control, 6);
    return row;
}

QLabel *fieldLabel()
{
    return Theme::label(QString(), 16, Theme::darkGrey);
}

} // namespace

QString QueueForm::phonePrefix(const QString &text)
{
    // The pattern also matches nothing at all, so there is always a result: the longest allowed
    // start of the text. "+49 170" becomes "+49" and "a12" becomes empty; everything after the
    // first character that doesn't fit is dropped, not just that character.
    static const QRegularExpression leading(u"^[+]?[0-9]*"_s);
    return leading.match(text).captured(0);
}

QueueForm::QueueForm(ProviderTree &providers, const Clock &clock, bool dialog, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _dialog(dialog)
    , _body(new QStackedWidget)
    , _loader(new Loader)
{
    // The entry starts complete, so fields the user never touches are sent with these values. The
    // guest count of 1 is the same as the button group's first choice below, and the start date is
    // the local time at which the form was opened, not that of the save.
    UsersQueue fresh;
    fresh.guestCount = 1;
    fresh.startDate = clock.now().toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    _entry = fresh.toJson();

    QPointer<QueueForm> self(this);
    // Makes the change handler for one field; the key must be the one UsersQueue::fromJson()
    // reads, as send() builds the request from _entry.
    const auto changed = [self](const QString &key) {
        return [self, key](const QString &text) {
            if (self)
                self->onFormChanged(key, text);
        };
    };
    // A validator returns the message to show, or an empty string when the text is valid.
    _name = new FormInput(
        {.maxLines = 1, .onChanged = changed(u"name"_s), .validator = [](const QString &text) {
             return text.isEmpty() ? QueueForm::tr("Fill in the field") : QString();
         }});
    _phone = new FormInput({.maxLines = 1,
        .keyboardType = KeyboardType::phone,
        .inputFormatters = {&QueueForm::phonePrefix},
        .onChanged = changed(u"phone"_s),
        .validator = [](const QString &text) {
            // Stricter than the input formatter, which lets an empty text and a lone "+" pass
            // while typing. Here at least one digit is needed, so the phone is a required field.
            static const QRegularExpression number(u"^[+]?[0-9]+$"_s);
            return number.match(text).hasMatch() ? QString() : QueueForm::tr("The field is invalid");
        }});
    // The email and the comment have no validator and may stay empty.
    _email = new FormInput(
        {.maxLines = 1, .keyboardType = KeyboardType::email, .onChanged = changed(u"email"_s)});
    _comment = new FormInput({.maxLines = 2, .onChanged = changed(u"comment"_s)});
    QVariantList counts;
    for (int i = 1; i <= kMaxGuests; ++i)
        counts.append(i);
    _guests = new FormButtonGroup(1, counts, [self](const QVariant &value) {
        if (self)
            self->onFormChanged(u"guest_count"_s, qint64(value.toInt()));
    });

    QLabel *nameLabel = fieldLabel();
    QLabel *phoneLabel = fieldLabel();
    QLabel *emailLabel = fieldLabel();
    QLabel *guestsLabel = fieldLabel();
    QLabel *commentLabel = fieldLabel();
    auto *left = new QWidget;
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->addWidget(fieldRow(nameLabel, _name));
    leftColumn->addWidget(fieldRow(phoneLabel, _phone));
    leftColumn->addWidget(fieldRow(emailLabel, _email));
    leftColumn->addStretch();
    auto *right = new QWidget;
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->addWidget(fieldRow(guestsLabel, _guests));
    rightColumn->addWidget(fieldRow(commentLabel, _comment));
    rightColumn->addStretch();
    for (QWidget *half : {left, right}) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHorizontalStretch(1);
        half->setSizePolicy(policy);
    }
    auto *columns = new FlexRow({left, right});
    columns->layout()->setSpacing(20);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // On its own page the form lies on the page's white ground; the scroll
    // area would paint the window's grey over it.
    if (!_dialog)
        scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *inner = new QWidget;
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(20, 10, 20, 10);
    innerLayout->addWidget(columns);
    innerLayout->addStretch();
    scroll->setWidget(inner);
    // Page 0 is the form and page 1, added below, the loader; setBusy() switches by these indices.
    // The fields stay alive behind the loader and keep what was typed.
    _body->addWidget(scroll);
    auto *busy = new QWidget;
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(_loader, 0, Qt::AlignCenter);
    _body->addWidget(busy);

    _cancel = new SmallButton({.action =
                                   [self] {
                                       if (self)
                                           self->back();
                                   },
        .style = BtnStyle::green,
        .fontSize = 18,
        .height = 48,
        .radius = 10});
    _save = new SmallButton({.action =
                                 [self] {
                                     if (self)
                                         self->save();
                                 },
        .style = BtnStyle::red,
        .fontSize = 18,
        .height = 48,
        .radius = 10});

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_body, 1);
    column->addWidget(queueFooter({_cancel, _save}));

    // The labels are local pointers of the constructor and are captured by value, since the
    // callback can run after the constructor has returned.
    followLanguage(this, [=, this] {
        nameLabel->setText(tr("Guest name"));
        _name->setHint(tr("Guest name"));
        phoneLabel->setText(tr("Phone"));
        emailLabel->setText(tr("Email"));
        guestsLabel->setText(tr("Guest count"));
        commentLabel->setText(tr("Comment"));
        _cancel->setText(tr("Cancel"));
        _save->setText(tr("Save"));
    });
}

void QueueForm::onFormChanged(const QString &key, const JsonValue &value)
{
    // The text is stored even when it is invalid; save() checks all fields before anything is
    // sent.
    _entry.insert(key, value);
    // A checked field checks itself as soon as the user has touched it, so
    // that its message comes and goes while typing.
    if (key == u"name")
        _name->validate();
    else if (key == u"phone")
        _phone->validate();
}

void QueueForm::setBusy(bool busy)
{
    _busy = busy;
    _body->setCurrentIndex(busy ? 1 : 0);
    _cancel->setDisabledFlag(busy);
    _save->setDisabledFlag(busy);
}

void QueueForm::save()
{
    // Disabling the button is not enough, because the failure dialog's button calls save() too.
    if (_busy)
        return;
    if (!FormFieldFrame::validateAll(this)) {
        SnackBar::open(this, tr("The form is invalid"));
        return;
    }
    fireAndForget(send(), u"QueueForm save"_s);
}

QCoro::Task<> QueueForm::send()
{
    // The form can be closed during a wait, so after each co_await this pointer is tested before a
    // member is touched.
    QPointer<QueueForm> self(this);
    setBusy(true);
    const auto &restaurant = _providers.restaurant().restaurant();
    // Both ids are set on each send and not once in the constructor, so a repeated save carries
    // the current restaurant and user. Without a loaded restaurant the id is empty.
    _entry.insert(u"restaurant_id"_s, restaurant ? restaurant->id : QString());
    _entry.insert(u"user_id"_s, ShiftFormParts::actingUserId());
    // A catch block can't contain co_await, so the outcome is carried out of the try in these two
    // variables and handled below.
    std::optional<NetworkException> failure;
    bool lost = false;
    try {
        auto adding = QueueApi::add(UsersQueue::fromJson(_entry));
        const QString status = co_await std::move(adding);
        if (!self)
            co_return;
        if (status != u"ok")
            failure = NetworkFailure::unexpected();
    } catch (const NetworkException &e) {
        loge(u"QueueForm save failed, status "_s + QString::number(e.code));
        if (!self)
            co_return;
        // The request may have reached the server, so this is not yet a failure: a plain retry
        // could add the guest twice.
        if (e.mayHaveArrived)
            lost = true;
        else
            failure = e;
    } catch (const std::exception &) {
        // An unreadable answer is a failure too: the form comes back with
        // the values typed.
        loge(u"QueueForm save failed"_s);
        if (!self)
            co_return;
        failure = NetworkFailure::unexpected();
    }
    if (lost) {
        // The form is still busy here; settleLost() ends that state itself once the list has been
        // read.
        auto settling = settleLost();
        co_await std::move(settling);
        co_return;
    }
    setBusy(false);
    if (!failure) {
        // The reload is not awaited: it belongs to the polling and goes on after back() has closed
        // the form.
        fireAndForget(_providers.sync().polling()->loadOrdersApi(true), u"QueueForm poll"_s);
        back();
        co_return;
    }
    if (failure->code == 401) {
        // The message opens over the list: in a dialog the form goes first.
        QWidget *context = Navigator::of(this);
        if (!context)
            context = this;
        if (_dialog)
            dismissFormDialog(this);
        NetworkFailure().show(context, *failure);
        co_return;
    }
    // In a dialog a short message is enough, as the form stays open with its values and its save
    // button. The page shows a failure dialog instead, whose button sends the same _entry again.
    if (_dialog) {
        SnackBar::open(this, AppLocalizations::current().networkError(failure->message));
        co_return;
    }
    NetworkFailure dialog;
    dialog.switchMode = true;
    dialog.onButton = [self] {
        if (self)
            self->save();
    };
    dialog.show(this, *failure);
}

bool QueueForm::isListed(const QList<UsersQueue> &list, const UsersQueue &sent)
{
    for (const UsersQueue &entry : list) {
        // Only an entry in one of these three states counts as waiting. A sent " Anna " with
        // "+4917" and 2 guests is found as a new entry "Anna", "+4917", 2, but not when the phone
        // or the count differs. A different guest with the same three values matches too, and the
        // form then closes rather than offering a second save.
        const bool waiting = entry.status == UsersQueueStatus::isNew
            || entry.status == UsersQueueStatus::notification || entry.status == UsersQueueStatus::invitation;
        if (waiting && entry.name.trimmed() == sent.name.trimmed() && entry.phone == sent.phone
            && entry.guestCount == sent.guestCount)
            return true;
    }
    return false;
}

QCoro::Task<> QueueForm::settleLost()
{
    // The server may have added the guest although its answer was lost: the
    // form stays busy while the list is read again, and offers the save
    // again only when that list shows the guest is not on it.
    QPointer<QueueForm> self(this);
    // The closing message needs a widget that outlasts the form, so the navigator is looked up
    // before the wait. It is guarded as well, since it may be gone by then.
    const QPointer<QWidget> host = Navigator::of(this);
    const QPointer<OrderPolling> polling = _providers.sync().polling();
    // Taken before the reading starts, so that only an answer that comes after it counts as news
    // of the lost save.
    const quint64 mark = polling->ordersPollMark();
    const UsersQueue sent = UsersQueue::fromJson(_entry);
    auto reading = polling->loadOrdersApi(true);
    co_await std::move(reading);
    if (!self)
        co_return;
    setBusy(false);
    // False when the polling is gone or no list was answered since the mark. The list held then
    // may be older than the save and proves nothing, so it is not searched.
    const bool read = polling && polling->ordersAnsweredAfter(mark);
    // The one case in which the form stays open: a fresh list without the guest.
    if (read && !isListed(polling->usersQueue(), sent)) {
        if (_dialog)
            SnackBar::open(this, notListedText());
        else
            NetworkFailure::tellMayHaveHappened(this, &QueueForm::notListedText);
        co_return;
    }
    // On the list, or not known: the form goes, so that the guest is not
    // added twice; the list tells what the server holds.
    back();
    NetworkFailure::tellMayHaveHappened(host, read ? &QueueForm::listedText : &QueueForm::unreadText);
}

// This text and the two below are functions, so each call translates into the language of that
// moment.
QString QueueForm::listedText()
{
    return tr("The server did not confirm the save, but the guest is on the waiting list");
}

QString QueueForm::notListedText()
{
    return tr("The server did not confirm the save and the guest is not on the waiting list: save again");
}

QString QueueForm::unreadText()
{
    return tr("The server did not confirm the save and the list could not be read: the guest may be on it. "
              "Check the list before adding again");
}

// The single way out, shared by the cancel button, a successful save and settleLost(). On a page
// without a navigator nothing happens.
void QueueForm::back()
{
    if (_dialog) {
        dismissFormDialog(this);
        return;
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
}

// ---- QueueAddScreen

QueueAddScreen::QueueAddScreen(ProviderTree &providers, const Clock &clock, QWidget *parent)
    : QWidget(parent)
{
    QPointer<QueueAddScreen> self(this);
    auto *bar = new BackBar(QString(), QString(), [self] {
        if (!self)
            return;
        if (Navigator *navigator = Navigator::of(self))
            navigator->pop();
    });
    // Built with false: the form leaves by popping the route and keeps its scroll area transparent
    // over the white ground set below.
    _form = new QueueForm(providers, clock, false);
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"queueAddScreen"_s);
    // The selector names this widget alone, so the white is not handed down to the controls
    // inside.
    setStyleSheet(u"#queueAddScreen { background: white; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(_form, 1);
    followLanguage(this, [bar] { bar->titleLabel()->setText(QueueForm::tr("New in queue")); });
}

} // namespace quelby
