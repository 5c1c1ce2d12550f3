/*
 * Shows one search result as a clickable row whose look is settled when it is built. The
 * constructor picks the name widget and the trailing text from the same test that paintEvent uses
 * for the background, so the three agree. A click hands the entry to onTap when one is set.
 */
#include "screens/menu/menu_list_item.h"

#include "widget/highlight.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace quelby {

MenuListItem::MenuListItem(Options options, QWidget *parent)
    : QAbstractButton(parent)
    , _options(std::move(options))
{
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(this);
    // The bottom pixel is kept free for the grey line.
    row->setContentsMargins(16, 0, 16, 1);
    if (isOrderedLook()) {
        auto *name = Theme::label(_options.entry.name, 14, Qt::black);
        _name = name;
    } else {
        auto *name = new Highlight(_options.entry.name, _options.search);
        name->setFont(Theme::font(14));
        _name = name;
    }
    // Lets a press on the name reach the button beneath it; the trailing label needs the same.
    _name->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_name, 1);
    _trailing = Theme::label(trailingText(), 14, Qt::black, QFont::Medium);
    _trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_trailing);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_options.onTap)
            _options.onTap(_options.entry);
    });
}

bool MenuListItem::isOrderedLook() const
{
    return !_options.embedded && _options.ordered >= 1;
}

// The ordered look comes first: 3 ordered gives "x 3" even for a category, while a plain price of
// 4.5 gives "4.50 " and the currency.
QString MenuListItem::trailingText() const
{
    if (isOrderedLook())
        return u"x "_s + QString::number(_options.ordered);
    if (_options.entry.withOption || _options.isCategory)
        return {};
    return QString::number(_options.entry.price, 'f', 2) + u" "_s + _options.currencySymbol;
}

void MenuListItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isOrderedLook())
        painter.fillRect(rect(), Theme::amber);
    // Drawn after the fill, which would otherwise cover it.
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(0xDD, 0xDD, 0xDD));
}

} // namespace quelby
