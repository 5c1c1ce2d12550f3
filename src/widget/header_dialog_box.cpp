/*
 * Stacks a dialog header over a white box that holds one exchangeable content widget. setContent()
 * and takeContent() move that widget in and out, and fit() gives header, content box and frame
 * fixed sizes that agree.
 */
#include "header_dialog_box.h"

#include "form_dialog_header.h"

#include <QVBoxLayout>

namespace quelby {

HeaderDialogBox::HeaderDialogBox(const QString &title, int width, std::function<void()> close,
    const QColor &fill, qreal radius, QWidget *parent)
    : RoundedBox(fill, radius, Corners::all, parent)
    , _width(width)
    , _header(new FormDialogHeader(title, width, std::move(close)))
    , _contentBox(new RoundedBox(Qt::white))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_header);
    column->addWidget(_contentBox);
    auto *inner = new QVBoxLayout(_contentBox);
    inner->setContentsMargins(0, 0, 0, 0);
}

void HeaderDialogBox::setContent(QWidget *content)
{
    _content = content;
    _contentBox->layout()->addWidget(content);
    // A widget given a new parent stays hidden until shown, as after takeContent() has unparented
    // it.
    content->show();
}

QWidget *HeaderDialogBox::takeContent()
{
    // The QPointer reads null if the content was destroyed meanwhile; the caller then gets null.
    QWidget *content = _content;
    if (content) {
        _contentBox->layout()->removeWidget(content);
        content->setParent(nullptr);
    }
    _content = nullptr;
    return content;
}

void HeaderDialogBox::fit(QSize window, int contentHeight)
{
    // A 650 wide box in a 600 wide window becomes 550; a window under 50 gives 0, not a negative
    // width.
    const int width = qMax(0, qMin(_width, window.width() - 50));
    _contentBox->setFixedSize(width, qMax(0, contentHeight));
    _header->setFixedWidth(width);
    setFixedSize(width, _header->height() + _contentBox->height());
}

QSize HeaderDialogBox::contentSize() const
{
    return _contentBox->size();
}

} // namespace quelby
