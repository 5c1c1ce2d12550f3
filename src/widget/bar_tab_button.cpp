#include "bar_tab_button.h"

#include "assets.h"
#include "theme.h"

namespace quelby {

BarTabButton::BarTabButton(const QString &text, std::function<void()> action, bool active, bool done,
    QWidget *child, QWidget *parent)
    : BoxButton(parent)
    , _active(active)
    , _done(done)
{
    setText(text);
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (child)
        setChild(child);
    refresh();
}

BoxButton::Look BarTabButton::look() const
{
    Look l;
    l.fill = _active ? Theme::main : Theme::lightGreen;
    l.label = _active ? QColor(Qt::white) : Theme::darkGrey;
    l.font = Theme::font(_active ? 22 : 20, _active ? QFont::Medium : QFont::Normal);
    l.radius = 10;
    l.sideSpace = 12;
    l.height = 50;
    l.boxMargins = QMargins(3, 3, 0, 3); // 3 after the control before it; 56 high in all
    if (_done) {
        l.picture = Assets::pixmap(QStringLiteral("ok"), QSize(22, 22), devicePixelRatioF());
        l.pictureGap = 10;
    }
    return l;
}

} // namespace quelby
