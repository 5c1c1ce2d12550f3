#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace quelby {

// How the settings blocks report a failed action: a database failure is
// logged as "<where> DatabaseException" and shown in general words, any
// other failure logged as "<where> error" and shown as its own text. Nothing
// is shown once `widget` has gone.
class SettingsFailure
{
public:
    // Awaits `task`; true when it succeeded. A failure runs `cleanup` (while
    // the widget exists) before its snack bar.
    static QCoro::Task<bool> run(
        QWidget *widget, QString where, QCoro::Task<> task, std::function<void()> cleanup);

    SettingsFailure() = delete;
};

} // namespace quelby
