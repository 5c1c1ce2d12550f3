/*
 * Builds a column of two nested layouts once, in the constructor; callers then fill it, appending
 * content downwards and placing the buttons by stretches in the row below.
 */
#include "alert_box.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quelby {

AlertBox::AlertBox(const QColor &fill, qreal radius, QWidget *parent)
    : RoundedBox(fill, radius, Corners::all, parent)
    , _content(new QVBoxLayout)
    , _actions(new QHBoxLayout)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetMinimumSize);
    setMinimumWidth(280);
    _content->setContentsMargins(24, 24, 24, 20);
    _content->setSpacing(0);
    _actions->setContentsMargins(8, 0, 8, 8);
    column->addLayout(_content);
    column->addLayout(_actions);
}

void AlertBox::addContent(QWidget *widget, Qt::Alignment alignment)
{
    _content->addWidget(widget, 0, alignment);
}

void AlertBox::addContentSpacing(int space)
{
    _content->addSpacing(space);
}

// Free width goes to the stretches: `spread` puts one before each action and one after the last,
// so two buttons get three; `end` has only the leading one, `center` one at either side. Actions
// are appended, so a second call adds to the row.
void AlertBox::setActions(const QList<QWidget *> &actions, Actions arrangement, int spacing)
{
    _actions->setSpacing(spacing);
    if (arrangement != Actions::spread)
        _actions->addStretch();
    for (QWidget *action : actions) {
        if (arrangement == Actions::spread)
            _actions->addStretch();
        _actions->addWidget(action);
    }
    if (arrangement != Actions::end)
        _actions->addStretch();
}

} // namespace quelby
