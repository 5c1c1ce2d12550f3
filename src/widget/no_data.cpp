#include "no_data.h"

#include "assets.h"
#include "theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quelby {

NoData::NoData(Options options, QWidget *parent)
    : QWidget(parent)
{
    const QColor color = options.textColor.isValid() ? options.textColor : Theme::navy;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop);
    if (!options.icon.isEmpty()) {
        column->addSpacing(20);
        auto *icon = Theme::plainLabel();
        const QSize size(options.iconSize, options.iconSize);
        icon->setPixmap(Assets::pixmap(options.icon, size, 2.0, options.iconColor));
        column->addWidget(icon, 0, Qt::AlignHCenter);
    }
    column->addSpacing(20);
    _title = Theme::label(options.title, 14, color, QFont::Bold);
    _title->setWordWrap(true);
    _title->setAlignment(Qt::AlignCenter);
    column->addWidget(_title);
    column->addSpacing(10);
    if (!options.text.isEmpty()) {
        _text = Theme::label(options.text, 14, color);
        _text->setWordWrap(true);
        _text->setAlignment(Qt::AlignCenter);
        column->addWidget(_text);
        column->addSpacing(10);
    }
    if (options.control) {
        column->addWidget(options.control, 0, Qt::AlignHCenter);
        column->addSpacing(20);
    }
}

void NoData::setTitle(const QString &title)
{
    _title->setText(title);
}

void NoData::setText(const QString &text)
{
    if (_text)
        _text->setText(text);
}

} // namespace quelby
