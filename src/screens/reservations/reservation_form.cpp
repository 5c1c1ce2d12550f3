/*
 * Edits a new or stored reservation and saves it. The constructor builds the fields and starts
 * loadData, which fills _values, a JSON object that is the form's working copy. Fields report each
 * edit to onFormChanged, which writes it there, and the validators for time and duration read the
 * day and start back from it. save validates and hands over to store, which sends the reservation
 * and goes on to the table screen or back. _busy and _error choose the page shown by refresh, and
 * _loadedOnce keeps save from running before the values have arrived.
 */
#include "screens/reservations/reservation_form.h"

#include "helpers/async.h"
#include "models/helpers/date_text.h"
#include "models/pos_opening_hours.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/cash_shift/shift_form_parts.h"
#include "screens/queue/queue_form.h"
#include "screens/reservations/reservation_details_row.h"
#include "screens/reservations/reservation_open.h"
#include "screens/reservations/reservation_texts.h"
#include "screens/settings/settings_switch.h"
#include "widget/back_bar.h"
#include "widget/dialogs.h"
#include "widget/flex_row.h"
#include "widget/follow_language.h"
#include "widget/form_button_group.h"
#include "widget/form_dialog_footer.h"
#include "widget/form_dropdown.h"
#include "widget/form_field_frame.h"
#include "widget/form_input.h"
#include "widget/form_input_date.h"
#include "widget/form_input_time.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/tables_screen_arg.h"
#include "widget/theme.h"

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

// The form in which _values holds the start. The single space matters: datePart and onFormChanged
// split day and time at it.
const QString kDateTime = u"yyyy-MM-dd HH:mm:ss"_s;

// A caption at the left (three parts) and its control (six parts).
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

// Makes one half of the form and hands its layout back through the reference, so the caller can
// add rows to it. Both halves have the same stretch factor and so an equal claim to the width.
QWidget *half(QVBoxLayout *&layout)
{
    auto *box = new QWidget;
    layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    box->setSizePolicy(policy);
    return box;
}

QString datePart(const QString &eventDate)
{
    // A text without a space comes back whole, so a start stored as a bare day works too.
    return eventDate.section(u' ', 0, 0);
}

// The start a new reservation is offered: the nearest hour when a
// reservation of `minutes` fits the opening hours there, otherwise the first
// quarter hour after it at which one does, within the days the date field
// offers. Without any, the nearest hour, and the fields say what is wrong.
QDateTime proposedStart(const QDateTime &now, const PosWeekHours *hours, qint64 minutes)
{
    const QDateTime nearest = PosReservation::getNearestHour(now);
    const auto fits = [hours, minutes](const QDateTime &start) {
        // The end is passed along, so a start counts only if the whole stay is within the opening
        // hours: with 60 minutes, 21:30 is tested together with 22:30.
        return PosOpeningHours::getWorkingDay(start, hours, start.addSecs(minutes * 60)).has_value();
    };
    if (fits(nearest))
        return nearest;
    constexpr qint64 kStep = 15 * 60;
    // 864000 seconds are ten days, the same span the constructor gives the date field. The two
    // must stay equal, or a start could be proposed that the field does not offer.
    const QDateTime last = now.addSecs(864000);
    // Starting from the full hour puts every candidate on a quarter. With 18:00 as the nearest
    // hour, which has already failed, the loop steps to 18:15 and the search goes on with 18:30,
    // 18:45 and so on, at most about 960 steps for ten days.
    QDateTime start(nearest.date(), QTime(nearest.time().hour(), 0));
    while (start <= nearest)
        start = start.addSecs(kStep);
    for (; start <= last; start = start.addSecs(kStep)) {
        if (fits(start))
            return start;
    }
    return nearest;
}

} // namespace

// Builds all widgets first, with empty captions, then sets the texts in the language callback and
// starts loading last. The providers are kept by reference and must outlive the form.
ReservationForm::ReservationForm(
    ProviderTree &providers, const ReservationAddScreenArg &arg, bool dialog, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _arg(arg)
    , _dialog(dialog)
    , _body(new QStackedWidget)
    , _errorLabel(Theme::label(QString(), 16, Theme::red))
{
    setObjectName(u"ReservationForm"_s);
    if (_dialog)
        setMaximumWidth(850);
    QPointer<ReservationForm> self(this);
    // Makes the change handler for one text field: the key is the field's name in _values, except
    // "event_time", which onFormChanged merges into "event_date".
    const auto changed = [self](const QString &key) {
        return [self, key](const QString &text) {
            if (self)
                self->onFormChanged(key, text);
        };
    };
    const Clock *clock = &providers.clock();
    const QDate today = clock->now().toLocalTime().date();
    _date = new FormInputDate({.firstDate = today,
        .lastDate = clock->now().toLocalTime().addSecs(864000).date(),
        .onChanged = changed(u"event_date"_s),
        .clock = clock});
    // The validator gets the time as shown in the field, which timeError joins with the day held
    // in _values.
    _time = new FormInputTime({.onChanged = changed(u"event_time"_s),
        .validator = [self](const QString &shown) { return self ? self->timeError(shown) : QString(); },
        .clock = clock,
        // A time refused says why: a time gone by, or the restaurant closed.
        .errorText = true});
    // The value is passed on as a 64-bit integer so that it is stored as a JSON number, which
    // showValues reads back with toInteger.
    _duration = new FormDropdown({.onChanged =
                                      [self](const QVariant &value) {
                                          if (self)
                                              self->onFormChanged(u"duration"_s, qint64(value.toLongLong()));
                                      },
        .validator
        = [self](const QVariant &value) { return self ? self->durationError(value) : QString(); }});
    _severalSwitch = new SettingsSwitch;
    // The form's own flag decides and the switch is made to show it. showValue must not raise
    // `toggled` for a changed value, or the flag would flip once more.
    connect(_severalSwitch, &QAbstractButton::toggled, this, [this] {
        _several = !_several;
        _severalSwitch->showValue(_several);
    });
    _name = new FormInput(
        {.maxLines = 1, .onChanged = changed(u"name"_s), .validator = [](const QString &text) {
             return text.isEmpty() ? ReservationForm::tr("Fill in the field") : QString();
         }});
    // The whole text has to read as one number: "+4912" passes, "+49 12" does not. An empty text
    // is no number either, which makes the phone a required field.
    _phone = new FormInput({.maxLines = 1,
        .keyboardType = KeyboardType::phone,
        .inputFormatters = {&QueueForm::phonePrefix},
        .onChanged = changed(u"phone"_s),
        .validator = [](const QString &text) {
            bool number = false;
            text.toDouble(&number);
            return number ? QString() : ReservationForm::tr("The field is invalid");
        }});
    // Email and comment have no validator, so they can stay empty and are stored as typed.
    _email = new FormInput(
        {.maxLines = 1, .keyboardType = KeyboardType::email, .onChanged = changed(u"email"_s)});
    _comment = new FormInput({.maxLines = 2, .onChanged = changed(u"comment"_s)});

    QLabel *timeLabel = Theme::label(QString(), 16, Theme::darkGrey);
    QLabel *guestsLabel = Theme::label(QString(), 16, Theme::darkGrey);
    QLabel *durationLabel = Theme::label(QString(), 16, Theme::darkGrey);
    QLabel *severalLabel = Theme::label(QString(), 16, Theme::darkGrey);
    QLabel *nameLabel = Theme::label(QString(), 16, Theme::darkGrey);
    QLabel *phoneLabel = Theme::label(QString(), 16, Theme::darkGrey);
    QLabel *emailLabel = Theme::label(QString(), 16, Theme::darkGrey);
    QLabel *commentLabel = Theme::label(QString(), 16, Theme::darkGrey);

    auto *when = new QWidget;
    auto *whenRow = new QHBoxLayout(when);
    whenRow->setContentsMargins(0, 0, 0, 0);
    whenRow->setSpacing(10);
    whenRow->addWidget(_date, 1);
    whenRow->addWidget(_time, 1);
    auto *guests = new QWidget;
    // An empty slot: showGuests puts the button group in and replaces it after each choice,
    // without disturbing the row around it.
    _guestsSlot = new QVBoxLayout(guests);
    _guestsSlot->setContentsMargins(0, 0, 0, 0);
    auto *several = new QWidget;
    auto *severalRow = new QHBoxLayout(several);
    severalRow->setContentsMargins(0, 0, 0, 0);
    severalRow->addWidget(_severalSwitch);
    severalRow->addStretch();

    QVBoxLayout *leftColumn = nullptr;
    QVBoxLayout *rightColumn = nullptr;
    QWidget *left = half(leftColumn);
    QWidget *right = half(rightColumn);
    leftColumn->addWidget(fieldRow(timeLabel, when));
    leftColumn->addWidget(fieldRow(guestsLabel, guests));
    leftColumn->addWidget(fieldRow(durationLabel, _duration));
    leftColumn->addWidget(fieldRow(severalLabel, several));
    auto *tableSlot = new QWidget;
    // Stays empty until showValues finds tables to list, so a reservation without a table shows no
    // row for it.
    _tableSlot = new QVBoxLayout(tableSlot);
    _tableSlot->setContentsMargins(0, 0, 0, 0);
    leftColumn->addWidget(tableSlot);
    leftColumn->addStretch();
    rightColumn->addWidget(fieldRow(nameLabel, _name));
    rightColumn->addWidget(fieldRow(phoneLabel, _phone));
    rightColumn->addWidget(fieldRow(emailLabel, _email));
    rightColumn->addWidget(fieldRow(commentLabel, _comment));
    rightColumn->addStretch();
    auto *columns = new FlexRow({left, right});
    columns->layout()->setSpacing(20);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(20, 10, 20, 10);
    innerLayout->addWidget(columns);
    innerLayout->addStretch();
    scroll->setWidget(inner);

    auto *busy = new QWidget;
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new Loader, 0, Qt::AlignCenter);
    auto *failed = new QWidget;
    auto *failedLayout = new QVBoxLayout(failed);
    _errorLabel->setWordWrap(true);
    _errorLabel->setAlignment(Qt::AlignCenter);
    failedLayout->addWidget(_errorLabel, 0, Qt::AlignCenter);
    // The order of these three calls sets the page numbers refresh uses: 0 for the fields, 1 for
    // the loader, 2 for the error.
    _body->addWidget(scroll);
    _body->addWidget(busy);
    _body->addWidget(failed);

    // The buttons are made without text, which comes from the language callback. The action checks
    // the QPointer first, because a click may arrive when the form is already gone.
    const auto button = [self](BtnStyle style, std::function<void(ReservationForm &)> run) {
        return new SmallButton({.action =
                                    [self, run] {
                                        if (self)
                                            run(*self);
                                    },
            .style = style,
            .fontSize = 16,
            .height = 48});
    };
    _cancel = button(BtnStyle::green, [](ReservationForm &f) { f.back(); });
    // Saves and goes on to the table screen even when a table is already set; refresh shows this
    // button only for a stored reservation.
    _choose = button(BtnStyle::red, [](ReservationForm &f) { f.save(true); });
    _main = button(BtnStyle::red, [](ReservationForm &f) { f.save(); });
    auto *buttons = new QWidget;
    auto *buttonsRow = new QHBoxLayout(buttons);
    buttonsRow->setContentsMargins(0, 0, 0, 0);
    buttonsRow->setSpacing(20);
    buttonsRow->addStretch();
    buttonsRow->addWidget(_cancel);
    buttonsRow->addWidget(_choose);
    buttonsRow->addWidget(_main);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_body, 1);
    column->addWidget(new FormDialogFooter(buttons, 62));

    // The label pointers are captured by value because they are locals of the constructor; the
    // widgets themselves live on as children of the form.
    followLanguage(this, [=, this] {
        timeLabel->setText(tr("Time and date"));
        guestsLabel->setText(tr("Guest count"));
        durationLabel->setText(tr("Duration"));
        severalLabel->setText(tr("Several tables"));
        nameLabel->setText(tr("Guest name"));
        _name->setHint(tr("Guest name"));
        phoneLabel->setText(tr("Phone"));
        emailLabel->setText(tr("Email"));
        commentLabel->setText(tr("Comment"));
        _cancel->setText(tr("Cancel"));
        _choose->setText(tr("Save and choose table"));
        _main->setText(mainText());
        // The cast holds because showValues, where the row is made, creates nothing but a
        // ReservationDetailsRow there.
        if (_tableRow)
            static_cast<ReservationDetailsRow *>(_tableRow)->setLabel(tr("Table"));
    });
    refresh();
    // The task runs up to its first suspension within this call, so all fields, slots and buttons
    // must be in place before it.
    fireAndForget(loadData(), u"ReservationForm _loadData"_s);
}

QString ReservationForm::invalidText() const
{
    // The first field at fault, by its caption, and why: the fields may
    // stand out of sight, and "invalid" alone left the waiter guessing.
    if (!_error && _loadedOnce) {
        // These are the four fields with a validator, in the order they stand on the form. If only
        // the duration is missing, the text reads "The form is invalid", then on a new line
        // "Duration: Choose a duration".
        const std::pair<const FormFieldFrame *, QString> fields[] {{_time, tr("Time and date")},
            {_duration, tr("Duration")}, {_name, tr("Guest name")}, {_phone, tr("Phone")}};
        for (const auto &[field, caption] : fields) {
            // An error made of blanks alone does not count as a reason worth showing.
            if (!field->error().trimmed().isEmpty())
                return tr("The form is invalid") + u'\n' + caption + u": "_s + field->error();
        }
    }
    return tr("The form is invalid");
}

// Names what the main button will do: without a table, store leads to the table screen; with one,
// the reservation is saved, as a change if it was loaded and as a new one otherwise.
QString ReservationForm::mainText() const
{
    if (!hasTable())
        return tr("Choose table");
    return _loaded ? tr("Save") : tr("Reserve");
}

bool ReservationForm::hasTable() const
{
    // A missing or null table id is not a string and an empty one names no table, so all of these
    // count as having none.
    const JsonValue table = _values.value(u"table_id"_s);
    return table.isString() && !table.toString().isEmpty();
}

// Returns why the shown time cannot be used, or an empty text when it can. The checks run from the
// simplest to the opening hours, and the first that fails gives the reason.
QString ReservationForm::timeError(const QString &shown) const
{
    if (shown.isEmpty())
        return tr("Fill in the field");
    const QDateTime now = _providers.clock().now().toLocalTime();
    // The day comes from _values and the time from the field: with "19:15" shown, the moment is
    // that day at 19:15:00.
    QDateTime moment = QDateTime::fromString(
        datePart(_values.value(u"event_date"_s).toString()) + u' ' + shown + u":00"_s, kDateTime);
    if (!moment.isValid())
        moment = now;
    // The moment has no seconds of its own, so the running minute already counts as past: at
    // 18:00:30 a start of 18:00 is refused and 18:01 accepted.
    if (moment < now)
        return tr("This time has already passed");
    const std::optional<PosRestaurant> &restaurant = _providers.restaurant().restaurant();
    // Without a known restaurant a null pointer stands in for the opening hours. Only the start is
    // tested here; durationError tests the end.
    if (!PosOpeningHours::getWorkingDay(moment, restaurant ? &restaurant->restaurantOpeningHours : nullptr))
        return tr("The restaurant is closed at this time");
    return QString();
}

QString ReservationForm::durationError(const QVariant &minutes) const
{
    if (!minutes.isValid() || minutes.isNull())
        return tr("Choose a duration");
    // The start is read from _values at each check, so the same duration can pass or fail
    // depending on the day and time chosen.
    QDateTime start = parseDateText(_values.value(u"event_date"_s).toString());
    if (!start.isValid())
        start = _providers.clock().now().toLocalTime();
    // Minutes become seconds: 90 gives 5400, so a start at 18:00 ends at 19:30.
    const QDateTime end = start.addSecs(minutes.toLongLong() * 60);
    const std::optional<PosRestaurant> &restaurant = _providers.restaurant().restaurant();
    if (!PosOpeningHours::getWorkingDay(
            start, restaurant ? &restaurant->restaurantOpeningHours : nullptr, end))
        return tr("The restaurant is not open for the whole reservation");
    return QString();
}

// Reads the stored reservation, if one is named, and the selectable durations, then fills _values
// and the fields. Nothing is taken over into the form until both reads have succeeded.
QCoro::Task<> ReservationForm::loadData()
{
    QPointer<ReservationForm> self(this);
    _busy = true;
    _error.reset();
    refresh();
    // Either id is enough to name a stored reservation: a server id from 1 up, or a local one.
    const bool editing = _arg.id >= 1 || !_arg.localId.isEmpty();
    QString failure;
    std::optional<PosReservation> loaded;
    QList<qint64> durations;
    try {
        ReservationStore &store = _providers.restaurant().reservations();
        if (editing) {
            auto reading = store.getReservation(_arg.localId, _arg.id);
            loaded = co_await std::move(reading);
            if (!self)
                co_return;
        }
        auto lengths = store.getDurations();
        durations = co_await std::move(lengths);
    } catch (const std::exception &e) {
        failure = ReservationTexts::failure(e, u"ReservationForm _loadData"_s);
    }
    // Checked after the last wait and before any member is written, whether the reads succeeded or
    // threw.
    if (!self)
        co_return;
    _busy = false;
    if (!failure.isEmpty()) {
        _error = failure;
        SnackBar::open(this, failure);
        refresh();
        // Leaves _loadedOnce false, so the error page stays and save refuses instead of storing a
        // form that was never filled.
        co_return;
    }
    _loaded = loaded;
    _durations = durations;
    PosReservation values;
    if (_loaded) {
        values = *_loaded;
    } else {
        // A new reservation starts with one guest and 60 minutes, and its start is proposed for
        // those same 60 minutes. The table is the one the caller passed, if any.
        values.tableId = _arg.tableId;
        values.guestCount = 1;
        values.duration = 60;
        const std::optional<PosRestaurant> &restaurant = _providers.restaurant().restaurant();
        values.eventDate = proposedStart(_providers.clock().now().toLocalTime(),
            restaurant ? &restaurant->restaurantOpeningHours : nullptr, values.duration)
                               .toString(kDateTime);
    }
    // A stored start without a time (or none at all) is completed so that
    // the day and time fields rewrite their own parts of it.
    if (!values.eventDate.isEmpty() && !values.eventDate.contains(u' '))
        values.eventDate += u" 00:00:00"_s;
    else if (values.eventDate.isEmpty())
        values.eventDate
            = PosReservation::getNearestHour(_providers.clock().now().toLocalTime()).toString(kDateTime);
    // _opened is read back from this JSON and not copied from _loaded, so a start completed above
    // is the same on both sides and does not look like an edit.
    _values = values.toJson();
    // What the staff see of a stored reservation: Save writes only what
    // differs from it.
    if (_loaded)
        _opened = PosReservation::fromJson(_values);
    else
        _opened.reset();
    // A reservation that belongs to a group opens with "Several tables" switched on. The flag
    // lives outside _values and is used only when moving on to the table screen.
    _several = !values.groupId.isEmpty();
    _tableLines = ReservationTexts::tables(
        _providers.restaurant(), _loaded ? _loaded->tableIds : QStringList(), values.tableId);
    // From here on save may run and invalidText may name single fields.
    _loadedOnce = true;
    showValues();
    refresh();
}

// Copies _values into the widgets. It is needed when the values are replaced as a whole; single
// edits already stand in their fields.
void ReservationForm::showValues()
{
    const QString eventDate = _values.value(u"event_date"_s).toString();
    // The date field gets only the day, the time field the whole start.
    _date->setValue(datePart(eventDate));
    _time->setValue(eventDate);
    QList<DropdownEntry> entries;
    for (qint64 minutes : std::as_const(_durations))
        entries.append({.value = minutes, .text = ReservationTexts::duration(minutes)});
    // The entries go in before the value, which is chosen from among them.
    _duration->setItems(entries);
    _duration->setValue(_values.value(u"duration"_s).toInteger());
    _severalSwitch->showValue(_several);
    _name->setText(_values.value(u"name"_s).toString());
    _phone->setText(_values.value(u"phone"_s).toString());
    _email->setText(_values.value(u"email"_s).toString());
    _comment->setText(_values.value(u"comment"_s).toString());

    showGuests();

    delete _tableRow;
    // The language callback tests this pointer, and without tables no new row follows, so it must
    // not keep pointing at the deleted one.
    _tableRow = nullptr;
    if (!_tableLines.isEmpty()) {
        _tableRow = new ReservationDetailsRow(tr("Table"), _tableLines.join(u'\n'), true);
        _tableSlot->addWidget(_tableRow);
    }
}

void ReservationForm::showGuests()
{
    // The group marks its choice when made: it is made anew after a tap,
    // and the old one goes once its click has been handled.
    if (_guests) {
        // A hidden widget takes no room in its layout, so the old group does not stand beside the
        // new one until it is deleted.
        _guests->hide();
        _guests->deleteLater();
    }
    QVariantList counts;
    for (int i = 1; i <= kMaxGuests; ++i)
        counts.append(i);
    QPointer<ReservationForm> self(this);
    // A tap closes a circle: the callback stores the count through onFormChanged, which calls
    // showGuests again, and the new group is built with the stored count as its choice.
    _guests = new FormButtonGroup(
        int(_values.value(u"guest_count"_s).toInteger()), counts, [self](const QVariant &value) {
            if (self)
                self->onFormChanged(u"guest_count"_s, qint64(value.toInt()));
        });
    _guestsSlot->addWidget(_guests);
}

// Picks the page and sets the buttons from the state alone. Busy is tested before the error
// because store sets an empty error while it runs, which would otherwise bring up the error page.
void ReservationForm::refresh()
{
    if (_busy)
        _body->setCurrentIndex(1);
    else if (_error)
        _body->setCurrentIndex(2);
    else
        _body->setCurrentIndex(0);
    _errorLabel->setText(_error.value_or(QString()));
    _choose->setVisible(_loaded.has_value());
    _main->setText(mainText());
    // All three are disabled while a load or save runs, Cancel included.
    for (SmallButton *b : {_cancel, _choose, _main})
        b->setDisabledFlag(_busy);
}

void ReservationForm::onFormChanged(const QString &key, const JsonValue &value)
{
    if (key == u"event_date"_s || key == u"event_time"_s) {
        QStringList parts = _values.value(u"event_date"_s).toString().split(u' ');
        // Makes sure there are two parts to write to: a start without a space gives only one, and
        // setting the time at index 1 would then be out of range.
        while (parts.size() < 2)
            parts.append(QString());
        if (key == u"event_date"_s)
            parts[0] = value.toString();
        else
            parts[1] = value.toString() + u":00"_s;
        // Stored before the time field is updated, since timeError takes the day from here. With a
        // start at 18:00:00, choosing "19:15" leaves the day alone and gives 19:15:00.
        _values.insert(u"event_date"_s, parts.join(u' '));
        _time->setValue(_values.value(u"event_date"_s).toString());
        // Returning here keeps "event_time" out of _values, where it would be a key of its own
        // beside the full start.
        return;
    }
    _values.insert(key, value);
    if (key == u"guest_count"_s)
        showGuests();
}

// Starts a save unless one is running. The state is tested before the fields, so they are
// validated only once values have been loaded and no error stands.
void ReservationForm::save(bool chooseTable)
{
    if (_busy)
        return;
    if (_error || !_loadedOnce || !FormFieldFrame::validateAll(this)) {
        SnackBar::open(this, invalidText());
        return;
    }
    fireAndForget(store(chooseTable), u"ReservationForm _save"_s);
}

// Saves the working copy and leaves the form. While it runs the loader page is up and the buttons
// are disabled; a failure ends on the error page with the form still open.
QCoro::Task<> ReservationForm::store(bool chooseTable)
{
    QPointer<ReservationForm> self(this);
    QPointer<OrdersProvider> orders(_providers.dependent<OrdersProvider>());
    _busy = true;
    _error = QString();
    refresh();
    // Set at the time of saving, so the reservation carries whoever is acting now and not the user
    // from the loaded copy.
    _values.insert(u"user_id"_s, ShiftFormParts::actingUserId());
    QString failure;
    PosReservation saved;
    try {
        // _opened is empty for a new reservation; for a stored one it is the state the edits are
        // compared with.
        auto saving = _providers.restaurant().reservations().saveReservation(
            PosReservation::fromJson(_values), _opened);
        saved = co_await std::move(saving);
    } catch (const std::exception &e) {
        failure = ReservationTexts::failure(e, u"ReservationForm _save"_s);
    }
    if (!self)
        co_return;
    _busy = false;
    if (!failure.isEmpty()) {
        _error = failure;
        SnackBar::open(this, failure);
        refresh();
        co_return;
    }
    _error.reset();
    // Looked up while the form is still in place, because the dialog path below dismisses it
    // before navigating.
    Navigator *navigator = Navigator::of(this);
    // Without a table the reservation is saved first and then needs one, so the table screen
    // follows even if the caller did not ask for it.
    if (!hasTable() || chooseTable) {
        // The table screen is given the tables the reservation had when it was opened, whatever
        // list the saved copy came back with.
        if (_loaded)
            saved.tableIds = _loaded->tableIds;
        if (orders)
            orders->setReservation(saved);
        // The argument takes the reservation and the switch before the dialog is dismissed; after
        // that only this local and the navigator are used.
        TablesScreenArg arg {.reservation = saved, .multiSelect = _several};
        if (_dialog) {
            dismissFormDialog(this);
            if (navigator)
                navigator->push(routes::tables, arg);
        } else if (navigator) {
            // As a page, the form gives its place to the table screen, while from a dialog the
            // table screen is pushed onto what lay beneath.
            navigator->replace(routes::tables, arg);
        }
        co_return;
    }
    if (orders)
        orders->startGetTablesReserved();
    // Shown on the navigator when there is one, because the form itself is about to close.
    SnackBar::open(navigator ? static_cast<QWidget *>(navigator) : this, tr("Reservation saved!"));
    refresh();
    back();
}

void ReservationForm::back()
{
    ReservationOpen::back(this, _dialog);
}

// ---- ReservationAddScreen

ReservationAddScreen::ReservationAddScreen(
    ProviderTree &providers, const ReservationAddScreenArg &arg, QWidget *parent)
    : QWidget(parent)
    , _form(new ReservationForm(providers, arg, false))
{
    setObjectName(u"reservationAddScreen"_s);
    // The exact opposite of `editing` in loadData, so title and content agree on what counts as
    // new. The title function captures the flag and not `arg`, a reference that may be gone when
    // the title is asked for.
    const bool adding = arg.id < 1 && arg.localId.isEmpty();
    ReservationOpen::framePage(this, _form, [adding] {
        return adding ? ReservationForm::tr("Add new reservation") : ReservationForm::tr("Edit reservation");
    });
}

} // namespace quelby
