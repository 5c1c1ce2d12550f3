/*
 * Keeps the full label apart from the text shown, which is derived from it whenever the label or
 * the window's width class changes. The arrow is drawn once, at construction, and stays in both
 * forms.
 */
#include "bar_back_button.h"

#include "assets.h"
#include "theme.h"
#include "wide_watcher.h"

namespace quelby {

BarBackButton::BarBackButton(const QString &text, std::function<void()> action, QWidget *parent)
    : BoxButton(parent)
    , _wide(new WideWatcher(this))
    , _arrow(Assets::pixmap(QStringLiteral("arrow"), QSize(24, 24), 2.0, Theme::darkGrey))
{
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(_wide, &WideWatcher::wideChanged, this, &BarBackButton::apply);
    setLabel(text);
}

void BarBackButton::setLabel(const QString &text)
{
    _label = text;
    // In a narrow window the shown text is empty, so the accessible name still tells screen
    // readers what the button says.
    setAccessibleName(text);
    apply(_wide->wide());
}

void BarBackButton::apply(bool wide)
{
    setText(wide ? _label : QString());
    refresh();
}

BoxButton::Look BarBackButton::look() const
{
    Look l;
    l.label = Theme::text;
    l.font = Theme::font(18);
    l.sideSpace = 16;
    l.height = 56;
    l.picture = _arrow;
    l.pictureGap = 5;
    l.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    return l;
}

} // namespace quelby
