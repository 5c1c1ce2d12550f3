#pragma once

#include "models/api/users_queue.h"
#include "models/helpers/json.h"

#include <QCoroTask>
#include <QWidget>

class QStackedWidget;

namespace quelby {

class Clock;
class FormButtonGroup;
class FormInput;
class Loader;
class ProviderTree;
class SmallButton;

// The form of a new wait-list entry, as a dialog (wide windows) or on the
// page of "/queue-add-api". It edits the entry as the server's JSON map and
// sends all of its keys; on success it forces a poll of the online lists and
// closes.
class QueueForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxGuests = 20;

    QueueForm(ProviderTree &providers, const Clock &clock, bool dialog, QWidget *parent = nullptr);

    const JsonObject &entry() const { return _entry; }
    bool isBusy() const { return _busy; }
    FormInput *nameInput() const { return _name; }
    FormInput *phoneInput() const { return _phone; }
    FormInput *emailInput() const { return _email; }
    FormInput *commentInput() const { return _comment; }
    FormButtonGroup *guestCount() const { return _guests; }
    SmallButton *saveButton() const { return _save; }
    SmallButton *cancelButton() const { return _cancel; }

    void onFormChanged(const QString &key, const JsonValue &value);
    void save();

    // The phone field's filter: the leading "+" and digits of the text.
    static QString phonePrefix(const QString &text);

    // Whether the list holds a waiting entry of the same guest (name, phone
    // and guest count).
    static bool isListed(const QList<UsersQueue> &list, const UsersQueue &sent);
    // What the staff are told after a save whose answer was lost, by what
    // the list read again shows.
    static QString listedText();
    static QString notListedText();
    static QString unreadText();

private:
    QCoro::Task<> send();
    QCoro::Task<> settleLost();
    void back();
    void setBusy(bool busy);

    ProviderTree &_providers;
    bool _dialog;
    bool _busy = false;
    JsonObject _entry;
    QStackedWidget *_body;
    Loader *_loader;
    FormInput *_name;
    FormInput *_phone;
    FormInput *_email;
    FormInput *_comment;
    FormButtonGroup *_guests;
    SmallButton *_cancel;
    SmallButton *_save;
};

// The page of "/queue-add-api": a back bar over the form.
class QueueAddScreen : public QWidget
{
    Q_OBJECT
public:
    QueueAddScreen(ProviderTree &providers, const Clock &clock, QWidget *parent = nullptr);
    QueueForm *form() const { return _form; }

private:
    QueueForm *_form;
};

} // namespace quelby
