#pragma once

#include "widget/courier_button.h"
#include "widget/dialog_guard.h"
#include "widget/overlay_route.h"

#include <QString>

namespace quelby::test {

// The button of that text on the courier confirmation on show; null when
// none is shown or it has no such button.
inline CourierButton *courierDialogButton(const QString &text)
{
    OverlayRoute *route = DialogGuard::courier().route();
    if (!route)
        return nullptr;
    for (CourierButton *button : route->findChildren<CourierButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace quelby::test
