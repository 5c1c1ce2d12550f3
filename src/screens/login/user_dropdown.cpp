/*
 * Turns the staff list into dropdown entries and keeps their texts in the current language. The
 * constructor stores the users and gives followLanguage a callback that rebuilds the entries from
 * that list, while setUsers replaces both.
 */
#include "screens/login/user_dropdown.h"

#include "widget/dropdown_box.h"
#include "widget/follow_language.h"
#include "widget/theme.h"

namespace quelby {

namespace {

QList<DropdownEntry> entriesOf(const QList<PosUser> &users)
{
    QList<DropdownEntry> entries {{.value = QString(), .text = UserDropdown::tr("Select user")}};
    for (const PosUser &user : users)
        entries.append({.value = user.id, .text = user.name});
    return entries;
}

} // namespace

UserDropdown::UserDropdown(const QString &value, const QList<PosUser> &users,
    std::function<void(const QString &)> onChanged, QWidget *parent)
    : FormDropdown(
        {
            .value = value,
            .top = 0,
            .onChanged =
                [onChanged = std::move(onChanged)](const QVariant &picked) {
                    if (onChanged)
                        onChanged(picked.toString());
                },
        },
        parent)
    , _users(users)
{
    Theme::setStyleProperty(box(), "whiteOutline", true);
    followLanguage(this, [this] {
        box()->setPlaceholder(tr("Select user"));
        // The entry on show stays chosen; at first, the value given.
        const QVariant chosen = this->value();
        setItems(entriesOf(_users));
        // An empty id is still a valid QVariant, so the choice "Select user" is put back as well.
        if (chosen.isValid())
            setValue(chosen);
    });
}

void UserDropdown::setUsers(const QList<PosUser> &users)
{
    // Stored too, because the language callback rebuilds from _users and would otherwise bring
    // back the old list.
    _users = users;
    setItems(entriesOf(users));
}

} // namespace quelby
