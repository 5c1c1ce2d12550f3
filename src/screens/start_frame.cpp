#include "screens/start_frame.h"

#include "widget/start_logo.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quelby {

StartFrame::StartFrame(QWidget *parent)
    : QWidget(parent)
    , _wide(new WideWatcher(this))
    , _scroll(new QScrollArea(this))
    , _column(new QWidget)
    , _columnLayout(new QVBoxLayout(_column))
{
    _columnLayout->setContentsMargins(0, 0, 0, 0);
    _columnLayout->setSpacing(20);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->addWidget(new StartLogo);
    // Stretches on both sides rather than an alignment, so that the column's
    // height follows its wrapped texts.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(_column);
    row->addStretch();
    bodyLayout->addLayout(row);
    bodyLayout->addStretch();

    // The sign-in family stands on a white page.
    QPalette white = body->palette();
    white.setColor(QPalette::Window, Qt::white);
    body->setPalette(white);
    body->setAutoFillBackground(true);
    _scroll->setWidget(body);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scroll);

    // A short window (800x600) closes the gaps, so that the PIN pad's last
    // row stands in it.
    const auto arrange = [this, bodyLayout] {
        _column->setFixedWidth(columnWidth(_wide->wide()));
        const int gap = window()->height() < kShortWindow ? 12 : 30;
        bodyLayout->setContentsMargins(0, 0, 0, gap);
        bodyLayout->setSpacing(gap);
    };
    connect(_wide, &WideWatcher::wideChanged, this, arrange);
    connect(_wide, &WideWatcher::windowSizeChanged, this, arrange);
    arrange();
}

} // namespace quelby
