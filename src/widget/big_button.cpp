#include "big_button.h"

#include "theme.h"
#include "wide_watcher.h"

namespace quelby {

BigButton::BigButton(const QString &text, std::function<void()> action, QWidget *parent)
    : BoxButton(parent)
    , _wide(new WideWatcher(this))
{
    setText(text);
    setEnabled(bool(action));
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(_wide, &WideWatcher::wideChanged, this, &BigButton::refresh);
    refresh();
}

BoxButton::Look BigButton::look() const
{
    const bool wide = _wide->wide();
    Look l;
    l.fill = hasAction() ? Theme::red : Theme::redLight;
    l.label = Qt::white;
    l.font = Theme::font(wide ? 18 : 22);
    l.radius = wide ? 7 : 10;
    l.sideSpace = 16;
    l.height = 48;
    return l;
}

} // namespace quelby
