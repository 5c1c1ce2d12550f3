/*
 * Both public calls end in one coroutine, which closes the dialogs, obtains the page if only a
 * route was given, and hands it to the navigator. A static flag, shared by the whole application,
 * marks a guarded replacement in progress and is cleared before the fade is awaited.
 */
#include "navigator_helper.h"

#include "dialogs.h"
#include "helpers/log_helper.h"
#include "navigator.h"

#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace quelby {

QCoro::Task<> NavigatorHelper::clearStackAndGoToPage(QWidget *context, QWidget *page, bool guarded)
{
    return replace(context, page, {}, {}, guarded);
}

QCoro::Task<> NavigatorHelper::clearStackAndGo(
    QWidget *context, const QString &route, const std::any &argument, bool guarded)
{
    return replace(context, nullptr, route, argument, guarded);
}

// The route and argument are taken by value, because a coroutine can outlive what its caller's
// references point to.
QCoro::Task<> NavigatorHelper::replace(
    QWidget *context, QWidget *page, QString route, std::any argument, bool guarded)
{
    // Only a page without a parent is deleted; one with a parent belongs to that parent.
    const auto drop = [](QWidget *unused) {
        if (unused && !unused->parent())
            unused->deleteLater();
    };
    if (guarded && s_replacing) {
        drop(page);
        co_return;
    }
    if (guarded)
        s_replacing = true;

    QPointer<Navigator> navigator = Navigator::of(context);
    dismissDialog(context);
    dismissFormDialog(context);
    dismissLoadingDialog(context);
    dismissMessageDialog(context);

    if (navigator && !page)
        page = navigator->build(route, argument);
    if (!navigator || !page) {
        if (!navigator)
            loge(u"clearStackAndGoToPage: no navigator"_s);
        drop(page);
        s_replacing = false;
        co_return;
    }
    QCoro::Task<> fading = navigator->clearStackAndGoToPage(page);
    // The page now stands alone: the replacement is over, while its fade
    // goes on. An unguarded replacement clears the flag as well.
    s_replacing = false;
    co_await std::move(fading);
}

} // namespace quelby
