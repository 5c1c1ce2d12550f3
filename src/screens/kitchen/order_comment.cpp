/*
 * Shows a comment as wrapped plain text beside a sign in a rounded white box, all set up once in
 * the constructor.
 */
#include "screens/kitchen/order_comment.h"

#include "widget/assets.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quelby {

OrderComment::OrderComment(const QString &text, const QColor &border, QWidget *parent)
    : RoundedBox(Qt::white, 5, Corners::all, parent)
    , _text(Theme::label(Theme::shortText(text), 15, Theme::text))
{
    // An invalid colour, such as the default QColor(), means no border of its own: white on white
    // does not show.
    setBorder(border.isValid() ? border : QColor(Qt::white));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 6, 6);
    row->setSpacing(6);
    _text->setWordWrap(true);
    // Markup typed into a comment appears literally instead of being interpreted.
    _text->setTextFormat(Qt::PlainText);
    _text->setMinimumWidth(1); // a word longer than the card is cut; it never widens the card
    row->addWidget(_text, 1);
    auto *sign = Theme::plainLabel(this);
    sign->setPixmap(Assets::pixmap(QStringLiteral("exclamation"), QSize(18, 18), devicePixelRatioF(), Theme::main));
    row->addWidget(sign, 0, Qt::AlignTop);
}

QString OrderComment::text() const
{
    // Returns the text as shortText() left it, which may differ from the string passed in.
    return _text->text();
}

} // namespace quelby
