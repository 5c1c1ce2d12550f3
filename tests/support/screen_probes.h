#pragma once

#include "widget/dropdown_box.h"
#include "widget/form_dialog_route.h"
#include "widget/form_dropdown.h"
#include "widget/navigator.h"
#include "widget/overlay_route.h"
#include "widget/popup_frame.h"

#include <QImage>
#include <QPushButton>
#include <QString>
#include <QTest>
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

// As the user picks the entry of the chooser that shows that text.
inline void pickShown(FormDropdown *dropdown, const QString &text)
{
    DropdownBox *box = dropdown->box();
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    emit box->activated(index);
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

// Whether the control can be told apart where it is drawn in its window: a
// good share of light and of dark pixels over its area (white marks on a
// filled box), not one flat colour as a white icon on a white bar gives.
inline bool standsOut(QWidget *control)
{
    QWidget *top = control->window();
    const QImage shot = top->grab(QRect(control->mapTo(top, QPoint(0, 0)), control->size())).toImage();
    qint64 light = 0;
    qint64 dark = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const int lightness = shot.pixelColor(x, y).lightness();
            light += lightness >= 230 ? 1 : 0;
            dark += lightness <= 120 ? 1 : 0;
        }
    }
    const qint64 area = qint64(shot.width()) * shot.height();
    return area > 0 && light > area / 50 && dark > area / 4;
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
