/*
 * Draws a pad key from two pieces of state, enabled and selected, which look() turns into colours.
 * The constructor and setSelected() store the state first and call refresh() afterwards.
 */
#include "tab_pad_button.h"

#include "theme.h"

namespace quelby {

TabPadButton::TabPadButton(
    const QString &text, std::function<void()> action, bool disabled, bool selected, QWidget *parent)
    : BoxButton(parent)
    , _selected(selected)
{
    setText(text);
    setAction(std::move(action));
    setEnabled(!disabled);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    refresh();
    setMinimumHeight(48);
    // Lifts the upper height limit, so the Expanding policy can make the key taller than its 48
    // pixel minimum.
    setMaximumHeight(QWIDGETSIZE_MAX);
}

void TabPadButton::setSelected(bool selected)
{
    _selected = selected;
    refresh();
}

BoxButton::Look TabPadButton::look() const
{
    Look l;
    // Disabled wins over selected: a key that is both gets the faded green, not red.
    if (!isEnabled()) {
        l.fill = Theme::withOpacity(Theme::lightGreen, 0.5);
        l.label = Theme::withOpacity(Theme::brown, 0.5);
    } else {
        l.fill = _selected ? Theme::red : Theme::lightGreen;
        l.label = _selected ? QColor(Qt::white) : Theme::brown;
        // Raised by one.
        l.shadow = QColor(0, 0, 0, 40);
        l.shadowOffset = QPoint(0, 1);
    }
    l.radius = 3;
    l.sideSpace = 8;
    l.height = 48;
    l.boxMargins = QMargins(0, 0, 0, 1);
    l.font = Theme::font(18, QFont::Light);
    return l;
}

} // namespace quelby
