#pragma once

#include "models/helpers/json.h"
#include "models/pos_reservation.h"
#include "widget/reservation_screen_args.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace quelby {

class FormButtonGroup;
class FormDropdown;
class FormInput;
class FormInputDate;
class FormInputTime;
class ProviderTree;
class SettingsSwitch;
class SmallButton;

// Adds a reservation or edits one: day and time, guests, length, whether it
// may take several tables, and the guest's name, phone, e-mail and comment.
// It edits the reservation as the server's JSON map and turns it back into a
// record only on save. A reservation without a table (or when asked) goes on
// to the floor plan, where its tables are chosen.
class ReservationForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxGuests = 20;

    // `arg`: a new reservation (on `tableId` when given) unless the id is
    // at least 1 or the local id is not empty.
    ReservationForm(
        ProviderTree &providers, const ReservationAddScreenArg &arg, bool dialog, QWidget *parent = nullptr);

    bool isBusy() const { return _busy; }
    bool isLoaded() const { return _loadedOnce; }
    const JsonObject &values() const { return _values; }
    const std::optional<PosReservation> &loaded() const { return _loaded; }
    const QList<qint64> &durations() const { return _durations; }
    bool severalTables() const { return _several; }
    // The failure shown in place of the fields; empty for none.
    QString errorText() const { return _error.value_or(QString()); }
    QStringList tableLines() const { return _tableLines; }

    FormInputDate *dateInput() const { return _date; }
    FormInputTime *timeInput() const { return _time; }
    FormButtonGroup *guestCount() const { return _guests; }
    FormDropdown *durationInput() const { return _duration; }
    SettingsSwitch *severalSwitch() const { return _severalSwitch; }
    FormInput *nameInput() const { return _name; }
    FormInput *phoneInput() const { return _phone; }
    FormInput *emailInput() const { return _email; }
    FormInput *commentInput() const { return _comment; }
    SmallButton *cancelButton() const { return _cancel; }
    // Shown only for a loaded reservation.
    SmallButton *chooseButton() const { return _choose; }
    SmallButton *mainButton() const { return _main; }

    void onFormChanged(const QString &key, const JsonValue &value);
    void save(bool chooseTable = false);

private:
    QCoro::Task<> loadData();
    QCoro::Task<> store(bool chooseTable);
    void showValues();
    void showGuests();
    void refresh();
    void back();
    QString mainText() const;
    bool hasTable() const;
    QString timeError(const QString &shown) const;
    // "The form is invalid", with the first faulty field's caption and error.
    QString invalidText() const;
    QString durationError(const QVariant &minutes) const;

    ProviderTree &_providers;
    ReservationAddScreenArg _arg;
    bool _dialog;
    bool _busy = false;
    bool _loadedOnce = false;
    bool _several = false;
    std::optional<QString> _error;
    std::optional<PosReservation> _loaded;
    JsonObject _values;
    // A stored reservation as the form showed it at opening; none for a new one.
    std::optional<PosReservation> _opened;
    QList<qint64> _durations;
    QStringList _tableLines;

    QStackedWidget *_body;
    QLabel *_errorLabel;
    FormInputDate *_date;
    FormInputTime *_time;
    FormButtonGroup *_guests = nullptr;
    QVBoxLayout *_guestsSlot;
    FormDropdown *_duration;
    SettingsSwitch *_severalSwitch;
    QWidget *_tableRow = nullptr;
    QVBoxLayout *_tableSlot;
    FormInput *_name;
    FormInput *_phone;
    FormInput *_email;
    FormInput *_comment;
    SmallButton *_cancel;
    SmallButton *_choose;
    SmallButton *_main;
};

// The page of "/reservation-add": a back bar over the form.
class ReservationAddScreen : public QWidget
{
    Q_OBJECT
public:
    ReservationAddScreen(
        ProviderTree &providers, const ReservationAddScreenArg &arg, QWidget *parent = nullptr);
    ReservationForm *form() const { return _form; }

private:
    ReservationForm *_form;
};

} // namespace quelby
