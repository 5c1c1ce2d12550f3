/*
 * Sizes a popup to its content, then places it against its anchor within the screen's free area.
 */
#include "popup_frame.h"

#include <QScreen>

namespace quelby {

PopupFrame::PopupFrame(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
}

void PopupFrame::showUnder(QWidget *anchor, QWidget *focus)
{
    adjustSize();
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const QScreen *screen = anchor->screen()) {
        const QRect free = screen->availableGeometry();
        // qMax keeps the upper bound from falling below the lower one when the popup is wider than
        // the screen; it then starts at the left edge.
        at.setX(qBound(free.left(), at.x(), qMax(free.left(), free.right() - width())));
        if (at.y() + height() > free.bottom())
            at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
    }
    move(at);
    show();
    if (focus)
        focus->setFocus(Qt::PopupFocusReason);
}

} // namespace quelby
