#pragma once

#include <QCoroTask>
#include <QString>

#include <any>

class QWidget;

namespace quelby {

// Replaces the whole screen stack with one page after closing the open
// confirmation, form, loading and message dialogs.
class NavigatorHelper
{
public:
    // `context` is any widget under the application's navigator. With
    // `guarded`, a call made while an earlier guarded replacement is still
    // being made (its dialogs closing, its page not yet in place) does
    // nothing; the page is then dropped. The task ends when the page has
    // faded in.
    static QCoro::Task<> clearStackAndGoToPage(QWidget *context, QWidget *page, bool guarded = false);
    // The same with a page built by a named route.
    static QCoro::Task<> clearStackAndGo(
        QWidget *context, const QString &route, const std::any &argument = {}, bool guarded = false);

    static bool isReplacing() { return s_replacing; }

private:
    static QCoro::Task<> replace(
        QWidget *context, QWidget *page, QString route, std::any argument, bool guarded);

    static inline bool s_replacing = false;
};

} // namespace quelby
