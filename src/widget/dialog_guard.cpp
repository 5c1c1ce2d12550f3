#include "dialog_guard.h"

#include "helpers/log_helper.h"
#include "overlay_route.h"

using namespace Qt::StringLiterals;

namespace quelby {

DialogGuard::DialogGuard(QString showName, QString dismissName)
    : _showName(std::move(showName))
    , _dismissName(std::move(dismissName))
{ }

DialogGuard &DialogGuard::message()
{
    static DialogGuard guard(u"showMessageDialog"_s, u"dismissMessageDialog"_s);
    return guard;
}

DialogGuard &DialogGuard::confirm()
{
    static DialogGuard guard(u"confirmDialog"_s, u"dismissDialog"_s);
    return guard;
}

DialogGuard &DialogGuard::prompt()
{
    static DialogGuard guard(u"showPromptDialog"_s, u"dismissPromptDialog"_s);
    return guard;
}

DialogGuard &DialogGuard::form()
{
    static DialogGuard guard(u"showFormDialog"_s, u"dismissFormDialog"_s);
    return guard;
}

DialogGuard &DialogGuard::loading()
{
    static DialogGuard guard(u"loadingDialog"_s, u"dismissLoadingDialog"_s);
    return guard;
}

DialogGuard &DialogGuard::blocking()
{
    static DialogGuard guard(u"showBlockingDialog"_s, u"dismissBlockingDialog"_s);
    return guard;
}

DialogGuard &DialogGuard::courier()
{
    static DialogGuard guard(u"courierDialog"_s, u"dismissCourierDialog"_s);
    return guard;
}

bool DialogGuard::admit() const
{
    if (!isSet())
        return true;
    logd(_showName + u": Dialog is already shown"_s);
    return false;
}

void DialogGuard::hold(OverlayRoute *route)
{
    _route = route;
    // Let go when this dialog closes however it closes, unless the guard has
    // moved on to a newer dialog by then.
    QObject::connect(route, &OverlayRoute::finished, route, [this, route] {
        if (_route == route)
            _route = nullptr;
    });
}

void DialogGuard::dismiss()
{
    logd(_dismissName);
    if (!isSet()) {
        logd(_dismissName + u": no dialog was showing."_s);
        return;
    }
    // This kind's own dialog closes, not the topmost route: a dialog of
    // another kind opened over it stays open, whatever order they close in.
    OverlayRoute *route = _route.data();
    _route = nullptr;
    route->finish();
}

} // namespace quelby
