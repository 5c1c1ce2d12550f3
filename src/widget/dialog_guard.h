#pragma once

#include <QPointer>
#include <QString>

namespace quelby {

class OverlayRoute;

// The one-open-dialog rule of a dialog kind: the guard holds that kind's open
// dialog, or nothing. It lets go when its dismiss function takes the dialog,
// and also whenever that very dialog closes or is destroyed some other way (a
// tap outside a sheet, a replacement of all pages), so a guard never outlives
// its dialog. The guards are process-wide, one per kind.
class DialogGuard
{
public:
    DialogGuard(QString showName, QString dismissName);
    DialogGuard(const DialogGuard &) = delete;
    DialogGuard &operator=(const DialogGuard &) = delete;

    static DialogGuard &message();
    static DialogGuard &confirm();
    static DialogGuard &prompt();
    static DialogGuard &form();
    static DialogGuard &loading();
    static DialogGuard &blocking();
    static DialogGuard &courier();

    bool isSet() const { return !_route.isNull(); }
    OverlayRoute *route() const { return _route.data(); }

    // Logs the refusal and returns false while a dialog of the kind is open.
    bool admit() const;
    void hold(OverlayRoute *route);
    // Logs the dismiss line, then closes the held dialog, or logs that none
    // was showing.
    void dismiss();

private:
    QString _showName;
    QString _dismissName;
    QPointer<OverlayRoute> _route;
};

} // namespace quelby
