/*
 * Decides what a tap on a table does and builds the popup menu for looks that ask for one. Boxes
 * enter through activate: without a menu it passes to tap, which calls at most one of the three
 * callbacks; otherwise it closes the open menu or has TableMenu::open build one. There open wraps
 * frame and frame wraps content, whose entries close the popup and then call onSelected with their
 * guest count.
 */
#include "screens/tables/table_actions.h"

#include "widget/follow_language.h"
#include "widget/popup_frame.h"
#include "widget/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace quelby {

void TableActions::tap(const QString &tableId, const TableLook &look) const
{
    if (!look.tappable)
        return;
    // When seating, a table without a reservation goes to onReservedSelected even if it has an
    // order; one with a reservation falls through to the checks below.
    if (context.seating && !look.hasReservation) {
        if (onReservedSelected)
            onReservedSelected(tableId);
        return;
    }
    // A table with an order ends here even when nothing is called, as in the reservation role, so
    // it is not passed to onSelected as a free one.
    if (!look.orderId.isEmpty()) {
        if (!context.reservationRole && onOpenOrder)
            onOpenOrder(look.orderId, tableId);
        return;
    }
    if (onSelected)
        onSelected(tableId, std::nullopt);
}

QWidget *TableMenu::content(const TableActions &actions, const QString &tableId, QWidget *popup)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    const QPointer<QWidget> guard(popup);
    auto entry = [&](const QString &text, bool bold, std::optional<int> guests) {
        auto *button = new QPushButton(text, content);
        button->setFlat(true);
        button->setFixedHeight(kEntryHeight);
        button->setFont(Theme::font(16, bold ? QFont::Bold : QFont::Normal));
        button->setStyleSheet(u"text-align: left; padding: 0 20px;"_s);
        button->setCursor(Qt::PointingHandCursor);
        // Clicks come after content has returned, so the handler holds its own copy of the
        // callback rather than a reference to actions.
        auto chosen = actions.onSelected;
        connect(button, &QPushButton::clicked, content, [guard, chosen, tableId, guests] {
            if (guard)
                guard->close();
            if (chosen)
                chosen(tableId, guests);
        });
        column->addWidget(button);
    };
    if (actions.context.askGuests && !actions.context.reservationRole) {
        auto *heading = Theme::label(QString(), 16, Theme::text, QFont::Bold, content);
        followLanguage(heading, [heading] { heading->setText(tr("Number of guests")); });
        heading->setContentsMargins(20, 0, 20, 0);
        heading->setFixedHeight(kEntryHeight);
        column->addWidget(heading);
        for (int n = 1; n <= kGuestCounts; ++n)
            entry(QString::number(n), false, n);
    }
    if (actions.context.reservationRole) {
        entry(QString(), true, -1);
        // The reservation role leaves out the guest counts above, so the entry just added is the
        // only button here; followLanguage gives it its text.
        auto *button = content->findChildren<QPushButton *>().constLast();
        followLanguage(button, [button] { button->setText(u"+ "_s + tr("New reservation")); });
    }
    return content;
}

QWidget *TableMenu::frame(
    const TableActions &actions, const QString &tableId, int maxHeight, QWidget *popup, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    QWidget *entries = content(actions, tableId, popup);
    scroll->setWidget(entries);
    const QSize wanted = entries->sizeHint();
    // The heading and 50 guest counts want 51 * 44 + 8 = 2252 pixels: with maxHeight 300 the frame
    // is 300 tall and scrolls, with 0 it still keeps one entry's 44. The scroll bar's width is
    // added so that the bar takes no room from the entries.
    scroll->setFixedSize(qMax(wanted.width() + scroll->verticalScrollBar()->sizeHint().width(), 200),
        qMin(wanted.height(), qMax(kEntryHeight, maxHeight)));
    return scroll;
}

void TableActions::activate(QWidget *control, QPointer<PopupFrame> &menu, QPoint globalAt, int maxHeight,
    const QString &tableId, const TableLook &look) const
{
    if (!look.menu) {
        tap(tableId, look);
        return;
    }
    if (menu) {
        menu->close();
        return;
    }
    menu = TableMenu::open(control, globalAt, maxHeight, *this, tableId);
}

PopupFrame *TableMenu::open(
    QWidget *anchor, QPoint globalAt, int maxHeight, const TableActions &actions, const QString &tableId)
{
    auto *popup = new PopupFrame(anchor);
    popup->setObjectName(u"tableMenu"_s);
    auto *outer = new QVBoxLayout(popup);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame(actions, tableId, maxHeight, popup, popup));
    popup->adjustSize();
    // Opened where the table was tapped, but whole inside the window: at a
    // table by the right or bottom edge it moves in rather than being cut.
    QPoint at = globalAt;
    if (anchor) {
        const QWidget *window = anchor->window();
        const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
        // The popup's own window, with any frame the platform gives it.
        popup->winId();
        const QMargins frame = popup->windowHandle() ? popup->windowHandle()->frameMargins() : QMargins();
        const QSize outer = popup->size().grownBy(frame);
        // With a popup 200 wide, frame included, in a window from x 0 to 800, a tap at 700 gives
        // 600. The outer qMax wins when the popup is larger than the window, which keeps its left
        // and top edges in view.
        at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - outer.width())));
        at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - outer.height())));
    }
    popup->move(at);
    popup->show();
    return popup;
}

} // namespace quelby
