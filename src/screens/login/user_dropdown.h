#pragma once

#include "models/pos_user.h"
#include "widget/form_dropdown.h"

#include <functional>

namespace quelby {

// The chooser of a staff member: first "Select user" (the empty id), then
// one entry per user in the given order, each showing the user's name cut
// at the field's width. It shows the entry whose id is the value, and
// "Select user" when no entry has it; onChanged hears the user's picks only.
class UserDropdown : public FormDropdown
{
    Q_OBJECT
public:
    UserDropdown(const QString &value, const QList<PosUser> &users,
        std::function<void(const QString &userId)> onChanged, QWidget *parent = nullptr);

    void setUsers(const QList<PosUser> &users);
    void setUserId(const QString &userId) { setValue(userId); }
    // The chosen id; empty for "Select user".
    QString userId() const { return value().toString(); }

private:
    QList<PosUser> _users;
};

} // namespace quelby
