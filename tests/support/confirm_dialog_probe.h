#pragma once

#include "widget/dialog_guard.h"
#include "widget/overlay_route.h"
#include "widget/small_button.h"

#include <QString>

namespace quelby::test {

// The button of that text on the confirmation question on show; null when
// none is shown or it has no such button.
inline SmallButton *confirmDialogButton(const QString &text)
{
    OverlayRoute *route = DialogGuard::confirm().route();
    if (!route)
        return nullptr;
    for (SmallButton *button : route->findChildren<SmallButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace quelby::test
