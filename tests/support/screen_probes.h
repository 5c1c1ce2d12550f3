#pragma once

#include "widget/form_dialog_route.h"
#include "widget/navigator.h"
#include "widget/overlay_route.h"
#include "widget/popup_frame.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

namespace quelby::test {

// The form dialog over the navigator's pages, if one is shown.
inline FormDialogRoute *formDialog(Navigator *navigator)
{
    const auto overlays = navigator->overlays();
    for (OverlayRoute *route : overlays) {
        if (auto *form = qobject_cast<FormDialogRoute *>(route))
            return form;
    }
    return nullptr;
}

// The entry of a popup menu with that label; null when there is none.
inline QPushButton *menuEntry(PopupFrame *menu, const QString &text)
{
    if (!menu)
        return nullptr;
    const auto buttons = menu->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The first widget of the kind under `root` that is on show.
template <class T> T *shownChild(const QWidget *root)
{
    const auto found = root->findChildren<T *>();
    for (T *widget : found) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace quelby::test
