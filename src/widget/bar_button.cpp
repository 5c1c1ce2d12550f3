#include "bar_button.h"

#include "assets.h"
#include "theme.h"
#include "wide_watcher.h"

namespace quelby {

BarButton::BarButton(
    const QString &text, std::function<void()> action, bool active, QWidget *child, QWidget *parent)
    : BoxButton(parent)
    , _active(active)
    , _wide(new WideWatcher(this))
{
    setText(text);
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(_wide, &WideWatcher::wideChanged, this, &BarButton::refresh);
    if (child)
        setChild(child);
    refresh();
}

void BarButton::setImage(const QString &image)
{
    if (image == _image)
        return;
    _image = image;
    refresh();
}

QSize BarButton::minimumSizeHint() const
{
    return look().smallestFontSize > 0 ? BoxButton::minimumSizeHint() : sizeHint();
}

BoxButton::Look BarButton::look() const
{
    Look l;
    l.fill = _active ? Theme::main : Theme::lightGreen;
    l.label = _active ? QColor(Qt::white) : Theme::darkGrey;
    l.font = Theme::font(_active ? 22 : 20);
    l.radius = _wide->wide() ? 10 : 7;
    l.sideSpace = 16;
    l.height = 50;
    // A small wide window has no room for every tab's whole label at full
    // size (the Spanish and Italian ones are long): drawn smaller, not cut.
    l.smallestFontSize = 14;
    if (!_image.isEmpty() && !_wide->wide()) {
        // The narrow form: the picture over the whole label in a smaller
        // size, so that each tab keeps its full name in a narrow bar.
        l.picture = Assets::pixmap(_image, QSize(22, 22), devicePixelRatioF());
        l.pictureAbove = true;
        l.pictureGap = 1;
        l.font = Theme::font(13);
        l.sideSpace = 8;
        l.smallestFontSize = 0;
    } else if (!_image.isEmpty()) {
        l.picture = Assets::pixmap(_image, QSize(24, 24), devicePixelRatioF());
        l.pictureGap = 8;
    }
    return l;
}

} // namespace quelby
