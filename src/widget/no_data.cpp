/*
 * Builds the centred empty-state column and the note telling that a list was cut short. NoData
 * lays its parts out once in the constructor, and its two setters later only replace the text of
 * labels that already exist. ListCutNote keeps the counts of the last setCut() and derives both
 * its visibility and its text from them in refresh(), so a language change can repeat the same
 * step.
 */
#include "no_data.h"

#include "assets.h"
#include "theme.h"

#include <QEvent>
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
    // Without an icon the title starts 20 px down; a 40 px icon moves it to 20 + 40 + 20 = 80.
    if (!options.icon.isEmpty()) {
        column->addSpacing(20);
        auto *icon = Theme::plainLabel();
        const QSize size(options.iconSize, options.iconSize);
        icon->setPixmap(Assets::pixmap(options.icon, size, 2.0, options.iconColor));
        column->addWidget(icon, 0, Qt::AlignHCenter);
    }
    column->addSpacing(20);
    // Made even for an empty title, so that setTitle() can fill it later.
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

// ---- ListCutNote

ListCutNote::ListCutNote(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("listCutNote"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setFont(Theme::font(14, QFont::Medium));
    Theme::setLabelColor(this, Theme::navy);
    setContentsMargins(16, 8, 16, 8);
    hide();
}

void ListCutNote::setCut(qsizetype shown, qsizetype leftOut)
{
    _shown = shown;
    _leftOut = leftOut;
    refresh();
}

void ListCutNote::refresh()
{
    // With 200 shown and 35 left out the note names 200; with 0 left out it hides and its old text
    // stays unseen.
    setVisible(_leftOut > 0);
    if (_leftOut > 0)
        setText(tr("The list is too long: only its first %1 entries are shown.").arg(_shown));
}

void ListCutNote::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

} // namespace quelby
