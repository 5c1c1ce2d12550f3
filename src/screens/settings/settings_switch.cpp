/*
 * Paints a checkable button as a sliding switch and lets a stored value be shown without a toggled
 * signal; clicks go through QAbstractButton's own toggling.
 */
#include "screens/settings/settings_switch.h"

#include "widget/theme.h"

#include <QPainter>
#include <QSignalBlocker>

namespace quelby {

SettingsSwitch::SettingsSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsSwitch::showValue(bool on)
{
    const QSignalBlocker blocker(this);
    setChecked(on);
}

QSize SettingsSwitch::sizeHint() const
{
    return {56, 40};
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    // At the hinted 56 by 40 the track spans x 4 to 52 and y 8 to 32; the knob's left edge sits at
    // 6 when off and at 30 when on.
    const QRectF track(4, (height() - 24) / 2.0, width() - 8, 24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? Theme::main : Theme::grey);
    painter.drawRoundedRect(track, 12, 12);
    const qreal knob = 20;
    const qreal x = isChecked() ? track.right() - knob - 2 : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace quelby
