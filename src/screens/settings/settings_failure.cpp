/*
 * Awaits a settings task and turns a failure into a log line, a snack bar and a false result, so
 * callers branch on the bool.
 */
#include "screens/settings/settings_failure.h"

#include "db/database_exception.h"
#include "helpers/log_helper.h"
#include "widget/snack_bar.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace quelby {

QCoro::Task<bool> SettingsFailure::run(
    QWidget *context, QString where, QCoro::Task<> task, std::function<void()> cleanup)
{
    // A QPointer turns null when the widget is deleted; a plain pointer would dangle if that
    // happened during the await.
    const QPointer<QWidget> widget(context);
    QString shown;
    try {
        co_await std::move(task);
        co_return true;
    } catch (const DatabaseException &e) {
        loge(where + u" DatabaseException"_s, e.message);
        shown = QCoreApplication::translate("SettingsFailure", "An error occured while recieving data");
    } catch (const std::exception &e) {
        loge(where + u" error"_s, e);
        shown = QString::fromUtf8(e.what());
    }
    if (widget) {
        if (cleanup)
            cleanup();
        SnackBar::open(widget, shown);
    }
    co_return false;
}

} // namespace quelby
