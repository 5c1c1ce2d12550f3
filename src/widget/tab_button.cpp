/*
 * Builds a button whose visible content is a row holding a label and, when a count is given, a
 * second widget after it. The count and the active state are fixed at construction, while
 * setLabel() can change the text later and keeps the button's own text equal to the label's.
 */
#include "tab_button.h"

#include "count_badge.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quelby {

TabButton::TabButton(const QString &text, std::optional<int> count, std::function<void()> action, bool active,
    bool badge, QWidget *parent)
    : BoxButton(parent)
    , _active(active)
{
    setText(text);
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumWidth(40);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    _label = Theme::label(text, 18, Qt::white, active ? QFont::Medium : QFont::Light);
    layout->addWidget(_label);
    // No count leaves _count null, but a count of 0 still gets a widget showing "0".
    if (count) {
        const QString number = QString::number(*count);
        if (badge)
            _count = new CountBadge(number);
        else
            _count = Theme::label(number, 18, Qt::white, active ? QFont::Medium : QFont::Light);
        layout->addWidget(_count);
    }
    setChild(row);
}

void TabButton::setLabel(const QString &text)
{
    setText(text);
    _label->setText(text);
}

QString TabButton::shownLabel() const
{
    return _label->text();
}

BoxButton::Look TabButton::look() const
{
    Look l;
    l.sideSpace = 12;
    l.height = 48;
    // Same size and weights as the constructor gives the label.
    l.font = Theme::font(18, _active ? QFont::Medium : QFont::Light);
    return l;
}

} // namespace quelby
