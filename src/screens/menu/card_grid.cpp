/*
 * Places cards in a grid of equal cells and sets its own minimum height to fit the rows. Setters
 * and size changes lead to relayout, which takes sizes from cardSizeFor and columnsFor and
 * positions from cellRect. With given cards, hidden ones are skipped and _first stays 0. With a
 * source, relayout first has holdNearCells make and drop cards around what the parent shows;
 * _cards is then a run of consecutive cells starting at _first.
 */
#include "screens/menu/card_grid.h"

#include <QMoveEvent>
#include <QResizeEvent>

#include <cmath>

namespace quelby {

CardGrid::CardGrid(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Layouts ask heightForWidth only when the size policy says so.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardGrid::setShape(int columns, qreal aspect, int spacing, int margin)
{
    if (columns == _columns && qFuzzyCompare(aspect, _aspect) && spacing == _spacing && margin == _margin)
        return;
    // Both the columns and the aspect are divisors later, so neither may be zero.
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
    // Ends a source set earlier: with _make empty, relayout places the given cards from cell 0.
    _make = {};
    _count = 0;
    _first = 0;
    for (QWidget *card : std::as_const(_cards)) {
        // A card in both lists is kept, so a caller can reorder or thin out the cards without
        // rebuilding them.
        if (!cards.contains(card))
            delete card;
    }
    _cards = cards;
    for (QWidget *card : std::as_const(_cards)) {
        // A card made inside the grid is not parented again, which would
        // restyle it with everything in it.
        if (card->parentWidget() != this)
            card->setParent(this);
        // This also shows cards hidden earlier, so a caller that wants some hidden hides them
        // after this call and then calls relayout.
        card->show();
    }
    relayout();
}

void CardGrid::setCardSource(int count, CardMaker make)
{
    // The list is emptied before the cards are deleted, so nothing that runs meanwhile finds a
    // dangling pointer in it.
    const QList<QWidget *> previous = std::exchange(_cards, {});
    qDeleteAll(previous);
    _make = std::move(make);
    _count = qMax(0, count);
    _first = 0;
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
    // At width 500 with margin and spacing 8, inner is 484. Four columns give cards of 115, three
    // give 156, so a least width of 140 ends with three.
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

int CardGrid::cellCount() const
{
    if (_make)
        return _count;
    int count = 0;
    for (const QWidget *card : _cards) {
        // isHidden tells whether the card itself was hidden, so cards count even while the grid is
        // not on screen yet.
        if (!card->isHidden())
            ++count;
    }
    return count;
}

int CardGrid::heightForWidth(int width) const
{
    const int shown = cellCount();
    if (shown == 0)
        return 2 * _margin;
    const QSize card = cardSizeFor(width);
    const int columns = columnsFor(width);
    // Rounds up: 10 cells in 3 columns make (10 + 2) / 3 = 4 rows. With cards 117 high and margin
    // and spacing 8, the height is 16 + 468 + 24 = 508.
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
    // The height the rows need is enforced by setMinimumHeight in relayout instead.
    return {100, 0};
}

void CardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// In a scroll area the grid moves in the viewport as the staff scroll.
void CardGrid::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (_make)
        relayout();
}

bool CardGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The parent can grow taller while the grid keeps its size and place; more rows are then on
    // view and need cards.
    if (_make && watched == _watched && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void CardGrid::watchParent()
{
    QWidget *parent = parentWidget();
    if (parent == _watched)
        return;
    if (_watched)
        _watched->removeEventFilter(this);
    _watched = parent;
    if (parent)
        parent->installEventFilter(this);
}

void CardGrid::holdNearCells(QSize card, int columns)
{
    watchParent();
    // What the parent shows, in the grid's coordinates, and half as much
    // again above and below it (at least a row) so that a short scroll finds
    // its cards made.
    const QRect shown = parentWidget() ? QRect(mapFromParent(QPoint(0, 0)), parentWidget()->size()) : rect();
    const int rowHeight = card.height() + _spacing;
    const int rows = (_count + columns - 1) / columns;
    const int margin = qMax(shown.height() / 2, rowHeight);
    int first = 0;
    int end = 0;
    if (rows > 0 && !shown.isEmpty()) {
        // With 100 cells in 3 columns, rows of 125, _margin 8 and a part shown from 1000 to 1599,
        // margin is 300. The rows run from 692 / 125 = 5 to 1891 / 125 = 15, so cells 15 to 47 are
        // held.
        const int firstRow = qBound(0, (shown.top() - margin - _margin) / rowHeight, rows - 1);
        const int lastRow = qBound(firstRow, (shown.bottom() + margin - _margin) / rowHeight, rows - 1);
        first = firstRow * columns;
        end = qMin(_count, (lastRow + 1) * columns);
    }
    // A scroll that stays within the same rows ends here without touching a card.
    if (first == _first && end == _first + _cards.size())
        return;
    QList<QWidget *> held;
    held.reserve(end - first);
    for (qsizetype k = 0; k < _cards.size(); ++k) {
        const qsizetype cell = _first + k;
        if (cell < first || cell >= end) {
            // It may be the card a scroll gesture began on: it goes once
            // the event that moved the grid is over.
            _cards.at(k)->hide();
            _cards.at(k)->deleteLater();
        }
    }
    for (int cell = first; cell < end; ++cell) {
        // Negative for cells above the old run and past its end for those below; both need a new
        // card. Going from cells 15 to 47 to cells 18 to 50 reuses 18 to 47 and makes 48 to 50.
        const qsizetype k = cell - _first;
        if (k >= 0 && k < _cards.size()) {
            held.append(_cards.at(k));
            continue;
        }
        QWidget *made = _make(cell);
        if (made->parentWidget() != this)
            made->setParent(this);
        // Placed before it shows, so that it lays out its name once.
        made->setGeometry(cellRect(cell, card, columns));
        made->show();
        held.append(made);
    }
    _cards = held;
    _first = first;
}

QRect CardGrid::cellRect(int index, QSize card, int columns) const
{
    const int row = index / columns;
    const int column = index % columns;
    return {_margin + column * (card.width() + _spacing), _margin + row * (card.height() + _spacing),
        card.width(), card.height()};
}

void CardGrid::relayout()
{
    const QSize card = cardSizeFor(width());
    const int columns = columnsFor(width());
    if (_make)
        holdNearCells(card, columns);
    int index = _first;
    for (QWidget *w : std::as_const(_cards)) {
        // A given card that is hidden gives up its cell to the next one. A source's card keeps its
        // cell, because the position stands for the entry's index.
        if (!_make && w->isHidden())
            continue;
        const QRect target = cellRect(index, card, columns);
        if (w->geometry() != target)
            w->setGeometry(target);
        ++index;
    }
    const int wanted = heightForWidth(width());
    // A new minimum height can resize the grid and bring relayout back through resizeEvent; the
    // comparison ends that once the height fits.
    if (minimumHeight() != wanted) {
        setMinimumHeight(wanted);
        updateGeometry();
    }
}

} // namespace quelby
