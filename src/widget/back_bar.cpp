#include "back_bar.h"

#include "bar_back_button.h"
#include "theme.h"
#include "wide_watcher.h"

#include <QLabel>
#include <QPainter>

namespace quelby {

BackBar::BackBar(const QString &title, const QString &backText, std::function<void()> backAction,
    QWidget *action, QWidget *parent)
    : QWidget(parent)
    , _wide(new WideWatcher(this))
    , _back(new BarBackButton(backText, std::move(backAction), this))
    , _title(Theme::label(title, 20, Theme::darkGrey, QFont::Normal, this))
    , _action(action)
{
    _title->setAlignment(Qt::AlignCenter);
    // A long title (a question, in a narrow window) takes a second line
    // rather than losing its ends.
    _title->setWordWrap(true);
    if (_action)
        _action->setParent(this);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(_wide, &WideWatcher::wideChanged, this, &BackBar::arrange);
}

void BackBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void BackBar::arrange()
{
    // 110 in a wide window, or what a longer label needs, so it is never cut.
    const int backWidth = _wide->wide() ? qMax(110, qMin(_back->sizeHint().width(), width() / 3)) : 56;
    _back->setGeometry(0, 0, backWidth, kHeight);
    int actionWidth = 0;
    if (_action) {
        const QSize hint = _action->sizeHint();
        actionWidth = qMin(hint.width(), width() / 3);
        const int actionHeight = qMin(hint.height(), kHeight);
        _action->setGeometry(
            width() - actionWidth - 8, (kHeight - actionHeight) / 2, actionWidth, actionHeight);
        actionWidth += 8;
    }
    // Centred on the bar, clear of both ends.
    const int side = qMax(backWidth, actionWidth);
    _title->setGeometry(side, 0, qMax(0, width() - 2 * side), kHeight);
    _title->setText(_title->text());
}

void BackBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::paleGreen);
}

} // namespace quelby
