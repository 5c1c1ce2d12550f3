#include "courier_button.h"

#include "assets.h"
#include "theme.h"

namespace quelby {

CourierButton::CourierButton(Options options, QWidget *parent)
    : BoxButton(parent)
    , _options(std::move(options))
{
    setText(_options.text);
    setAction(_options.action);
    setEnabled(!_options.disabled);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refresh();
}

BoxButton::Look CourierButton::look() const
{
    QColor background;
    QColor content;
    QColor border;
    switch (_options.style) {
    case CourierBtnStyle::main:
        background = Theme::courierGreen;
        content = Qt::white;
        break;
    case CourierBtnStyle::red:
        background = Theme::courierRed;
        content = Qt::white;
        break;
    case CourierBtnStyle::redOutlined:
        background = Qt::transparent;
        content = Theme::courierRed;
        border = Theme::courierRed;
        break;
    case CourierBtnStyle::grey:
        background = Theme::courierGrey;
        content = Theme::courierGreyText;
        break;
    }
    const bool disabled = !isEnabled();
    if (disabled && background.alpha() > 0)
        background = Theme::withOpacity(background, 0.5);
    if (disabled)
        content = Theme::withOpacity(content, 0.5);
    Look l;
    l.fill = background;
    l.label = content;
    l.border = border.isValid() ? border : background;
    l.borderWidth = _options.borderWidth;
    l.radius = _options.radius;
    l.sideSpace = _options.sidePadding;
    l.height = _options.height;
    l.font = Theme::font(_options.fontSize, QFont::Medium);
    l.smallestFontSize = _options.smallestFontSize;
    if (!_options.icon.isEmpty()) {
        l.picture = Assets::pixmap(_options.icon, QSize(22, 22), 2.0, content);
        l.pictureGap = 8;
    }
    if (!_options.flat) {
        l.shadow = QColor(0, 0, 0, 45);
        l.shadowOffset = QPoint(0, 2);
        l.boxMargins = QMargins(1, 0, 1, 3);
    }
    return l;
}

} // namespace quelby
