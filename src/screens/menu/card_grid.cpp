#include "screens/menu/card_grid.h"

#include <QResizeEvent>

#include <cmath>

namespace quelby {

CardGrid::CardGrid(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardGrid::setShape(int columns, qreal aspect, int spacing, int margin)
{
    if (columns == _columns && qFuzzyCompare(aspect, _aspect) && spacing == _spacing && margin == _margin)
        return;
    _columns = qMax(1, columns);
    _aspect = aspect > 0 ? aspect : 1.0;
    _spacing = spacing;
    _margin = margin;
    relayout();
}

void CardGrid::setCardShare(qreal share)
{
    _share = share;
    relayout();
}

void CardGrid::setCards(const QList<QWidget *> &cards)
{
    for (QWidget *card : std::as_const(_cards)) {
        if (!cards.contains(card))
            delete card;
    }
    _cards = cards;
    for (QWidget *card : std::as_const(_cards)) {
        // A card made inside the grid is not parented again, which would
        // restyle it with everything in it.
        if (card->parentWidget() != this)
            card->setParent(this);
        card->show();
    }
    relayout();
}

void CardGrid::setLeastCardWidth(int width)
{
    if (width == _leastCardWidth)
        return;
    _leastCardWidth = width;
    relayout();
}

int CardGrid::columnsFor(int width) const
{
    int columns = _columns;
    if (_share > 0 || _leastCardWidth <= 0)
        return columns;
    const int inner = qMax(1, width - 2 * _margin);
    while (columns > 1 && (inner - (columns - 1) * _spacing) / columns < _leastCardWidth)
        --columns;
    return columns;
}

QSize CardGrid::cardSizeFor(int width) const
{
    const int inner = qMax(1, width - 2 * _margin);
    const int columns = columnsFor(width);
    int cardWidth = 0;
    if (_share > 0)
        cardWidth = int(std::floor(inner * _share));
    else
        cardWidth = (inner - (columns - 1) * _spacing) / columns;
    cardWidth = qMax(1, cardWidth);
    return {cardWidth, qMax(1, int(std::round(cardWidth / _aspect)))};
}

QSize CardGrid::cardSize() const
{
    return cardSizeFor(width());
}

int CardGrid::shownCount() const
{
    int count = 0;
    for (const QWidget *card : _cards) {
        if (!card->isHidden())
            ++count;
    }
    return count;
}

int CardGrid::heightForWidth(int width) const
{
    const int shown = shownCount();
    if (shown == 0)
        return 2 * _margin;
    const QSize card = cardSizeFor(width);
    const int columns = columnsFor(width);
    const int rows = (shown + columns - 1) / columns;
    return 2 * _margin + rows * card.height() + (rows - 1) * _spacing;
}

QSize CardGrid::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

QSize CardGrid::minimumSizeHint() const
{
    return {100, 0};
}

void CardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void CardGrid::relayout()
{
    const QSize card = cardSizeFor(width());
    const int columns = columnsFor(width());
    int index = 0;
    for (QWidget *w : std::as_const(_cards)) {
        if (w->isHidden())
            continue;
        const int row = index / columns;
        const int column = index % columns;
        const QRect target(_margin + column * (card.width() + _spacing), _margin + row * (card.height() + _spacing),
            card.width(), card.height());
        if (w->geometry() != target)
            w->setGeometry(target);
        ++index;
    }
    const int wanted = heightForWidth(width());
    if (minimumHeight() != wanted) {
        setMinimumHeight(wanted);
        updateGeometry();
    }
}

} // namespace quelby
