/*
 * Builds a button's row of picture, prefix and label, leaving out the parts whose option is empty.
 * The colour is baked into the row's widgets when they are made, so a change of label or enabled
 * state goes through build(), which makes a new row and hands it to setChild(). The hover fill is
 * not part of the row; look() supplies it.
 */
#include "icon_small_button.h"

#include "assets.h"
#include "theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace quelby {

IconSmallButton::IconSmallButton(Options options, QWidget *parent)
    : BoxButton(parent)
    , _options(std::move(options))
{
    setText(_options.text);
    setAction(_options.action);
    // Set before build(), since contentColor() reads the enabled state.
    setEnabled(!_options.disabled);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    build();
}

void IconSmallButton::setLabel(const QString &text)
{
    _options.text = text;
    setText(text);
    build();
}

QColor IconSmallButton::contentColor() const
{
    if (_options.style == IconBtnStyle::red)
        return isEnabled() ? Theme::red : Theme::redLight;
    return isEnabled() ? Theme::main : Theme::mainLight;
}

void IconSmallButton::build()
{
    const QColor color = contentColor();
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!_options.icon.isEmpty()) {
        auto *picture = Theme::plainLabel();
        // The picture grows with the label: a font size of 16 gives a side of 24.
        const int side = _options.fontSize + 8;
        picture->setPixmap(Assets::pixmap(_options.icon, QSize(side, side), 2.0, color));
        layout->addWidget(picture);
        layout->addSpacing(6);
    }
    if (!_options.prefix.isEmpty()) {
        layout->addWidget(Theme::label(_options.prefix, 40, color, QFont::Thin));
        layout->addSpacing(6);
    }
    if (!_options.text.isEmpty())
        layout->addWidget(Theme::label(_options.text, _options.fontSize, color, QFont::Light));
    setChild(row);
}

BoxButton::Look IconSmallButton::look() const
{
    Look l;
    l.height = _options.height;
    if (_options.hoverColor.isValid())
        l.hoverFill = _options.hoverColor;
    else
        l.hoverFill = _options.style == IconBtnStyle::main ? Theme::paleGreen : QColor(Qt::white);
    return l;
}

void IconSmallButton::changeEvent(QEvent *event)
{
    BoxButton::changeEvent(event);
    // Qt also sends this event when a parent is enabled or disabled, so the row takes the paler or
    // full colour then too.
    if (event->type() == QEvent::EnabledChange)
        build();
}

} // namespace quelby
