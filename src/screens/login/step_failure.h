#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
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

// Reads the restaurant's staff into RestaurantProvider::waiters; false
// after a failure, which is logged under `where`.
QCoro::Task<bool> readStaff(RestaurantProvider &restaurant, QString where);

} // namespace quelby
