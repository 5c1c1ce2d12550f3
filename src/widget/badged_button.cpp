#include "badged_button.h"

#include "count_badge.h"
#include "theme.h"

#include <QResizeEvent>

namespace quelby {

namespace {
constexpr int kBadgeInset = 2;
constexpr int kBadgeRoom = 8; // above and right of the box, for the badge to stand over the corner
} // namespace

BadgedButton::BadgedButton(
    const QString &text, const QString &badgeText, std::function<void()> action, QWidget *parent)
    : BoxButton(parent)
{
    setText(text);
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (!badgeText.isEmpty())
        _badge = new CountBadge(badgeText, QColor(0xF2, 0xF0, 0xF0), this);
    refresh();
}

BoxButton::Look BadgedButton::look() const
{
    Look l;
    l.fill = Theme::paleGreen;
    l.label = Theme::navy;
    l.font = Theme::font(15);
    l.radius = 10;
    l.sideSpace = 16;
    l.height = 48;
    l.boxMargins = QMargins(0, kBadgeRoom, kBadgeRoom, 0);
    return l;
}

void BadgedButton::resizeEvent(QResizeEvent *event)
{
    BoxButton::resizeEvent(event);
    if (!_badge)
        return;
    // Over the box's top-right corner, 2 pixels in from its top and right.
    const QRect box = rect().marginsRemoved(look().boxMargins);
    const QPoint corner(box.right() - kBadgeInset, box.top() + kBadgeInset);
    _badge->move(corner.x() - _badge->width() / 2, corner.y() - _badge->height() / 2);
    _badge->raise();
}

} // namespace quelby
