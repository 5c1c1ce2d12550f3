/*
 * Lays blocks out in one box layout whose direction follows the window's width. Blocks and filler
 * have the same stretch, so a visible filler leaves a single block half the width.
 */
#include "screens/settings/settings_row.h"

#include "widget/wide_watcher.h"

#include <QBoxLayout>

namespace quelby {

SettingsRow::SettingsRow(const QList<QWidget *> &blocks, QWidget *parent)
    : QWidget(parent)
    , _wide(new WideWatcher(this))
    , _layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
    , _filler(new QWidget(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(kSpacing);
    for (QWidget *block : blocks)
        _layout->addWidget(block, 1, Qt::AlignTop);
    _layout->addWidget(_filler, 1);
    _filler->setVisible(false);
    _filler->setProperty("singleBlock", blocks.size() == 1);
    connect(_wide, &WideWatcher::wideChanged, this, &SettingsRow::arrange);
    // wideChanged reports only later changes, so the first arrangement is made here.
    arrange(_wide->wide());
}

void SettingsRow::arrange(bool wide)
{
    _layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _filler->setVisible(wide && _filler->property("singleBlock").toBool());
}

} // namespace quelby
