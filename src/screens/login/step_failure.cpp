#include "screens/login/step_failure.h"

#include "database/database_exception.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace quelby {

QString reportStepFailure(const QString &where, std::exception_ptr error, bool networkApart)
{
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseException &e) {
        loge(where + u" DatabaseException"_s, e.message, LogHelper::currentStack());
        return QCoreApplication::translate("StepFailure", "An error occured while recieving data");
    } catch (const NetworkException &e) {
        loge(where + (networkApart ? u" NetworkException"_s : u" error"_s), e.toString(),
            LogHelper::currentStack());
        return e.toString();
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        loge(where + u" error"_s, text, LogHelper::currentStack());
        return text;
    } catch (...) {
        loge(where + u" error"_s, u"unknown exception"_s, LogHelper::currentStack());
        return u"unknown exception"_s;
    }
}

} // namespace quelby
