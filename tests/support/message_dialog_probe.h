#pragma once

#include "widget/dialog_guard.h"
#include "widget/overlay_route.h"
#include "widget/small_button.h"

#include <QLabel>
#include <QStringList>
#include <QTest>

namespace quelby::test {

// The message dialog on show, if any: its texts and its buttons' labels.
struct MessageDialogProbe
{
    static bool isShown() { return DialogGuard::message().isSet(); }

    static QStringList texts()
    {
        QStringList found;
        if (OverlayRoute *route = DialogGuard::message().route()) {
            for (const QLabel *label : route->findChildren<QLabel *>())
                found.append(label->text());
        }
        return found;
    }

    static QStringList buttons()
    {
        QStringList found;
        if (OverlayRoute *route = DialogGuard::message().route()) {
            for (const SmallButton *button : route->findChildren<SmallButton *>())
                found.append(button->text());
        }
        return found;
    }

    // Clicks the button of that label; false when there is none.
    static bool press(const QString &label)
    {
        OverlayRoute *route = DialogGuard::message().route();
        if (!route)
            return false;
        for (SmallButton *button : route->findChildren<SmallButton *>()) {
            if (button->text() == label) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        }
        return false;
    }
};

} // namespace quelby::test
