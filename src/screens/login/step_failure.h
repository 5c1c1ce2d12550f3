#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace quelby {

class RestaurantProvider;

// How the sign-in parts report a failed action: logged as "<where>
// DatabaseException" for a database failure and "<where> error" for anything
// else (a server failure as "<where> NetworkException" when `networkApart`),
// with the error and the stack. Returns what staff are shown: the localized
// "An error occured while recieving data" for a database failure, the
// failure's own text otherwise.
QString reportStepFailure(const QString &where, std::exception_ptr error, bool networkApart = false);

// Awaits one step of a form. A failure is reported as above and its text
// shown in a snack bar while `form` still exists; the answer is then none.
QCoro::Task<std::optional<bool>> runFormStep(QWidget *form, QString where, QCoro::Task<bool> step);

// Runs a PIN check of a form on the PIN pad as a step (above). While the
// form still exists it is made idle again with `setBusy(false)`; then a match
// runs `onConfirmed` (last, so its owner may drop the form) and a mismatch
// shows `refused` in a snack bar.
QCoro::Task<> runPinCheck(QWidget *form, QString where, QCoro::Task<bool> checking,
    std::function<void(bool busy)> setBusy, std::function<void()> onConfirmed, QString refused);

// Reads the restaurant's staff into RestaurantProvider::waiters for a form
// that shows `loading` while the read runs and `error` after a failure
// (logged under `where`); `refresh` shows each change. True when the staff
// were read and the form still exists; the form then clears `loading` once it
// has taken the list.
QCoro::Task<bool> readStaff(QWidget *form, RestaurantProvider &restaurant, QString where, bool &loading,
    bool &error, std::function<void()> refresh);

} // namespace quelby
