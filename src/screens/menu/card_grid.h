#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quelby {

// Lays its cards out in rows of a fixed number of columns, each card of the
// same width and of a fixed width-to-height ratio, and takes the height its
// rows need. Cards are placed, never rebuilt, when the width or the set of
// shown cards changes; a hidden card takes no cell.
//
// Given a source instead of cards, the grid holds a cell for each of the
// source's entries but makes the cards only of the rows within a margin of
// what its parent shows (the viewport of the scroll area it sits in), and
// deletes those that leave it: a category of thousands of dishes costs the
// cards of a few screens, made again as the staff scroll.
class CardGrid : public QWidget
{
    Q_OBJECT
public:
    explicit CardGrid(QWidget *parent = nullptr);

    // Columns, width over height of a card, space between cards and rows,
    // and the margin around the grid.
    void setShape(int columns, qreal aspect, int spacing, int margin);
    // Card widths as a fixed share of the row instead of filling it (the
    // option cards: 20/103 or 10/21 of the row); 0 fills the row.
    void setCardShare(qreal share);
    // Fewer columns, down to one, while a card would be narrower than this
    // (0: the columns set, however narrow): a narrow grid in a wide window
    // keeps its cards wide enough for their names.
    void setLeastCardWidth(int width);
    // The columns laid out at the grid's width.
    int columns() const { return columnsFor(width()); }
    qreal aspect() const { return _aspect; }
    QSize cardSize() const;

    // Takes the cards over, in their order; the previous ones are deleted.
    void setCards(const QList<QWidget *> &cards);
    // `count` cells, the card of cell i made by `make(i)` when its row comes
    // near the shown part (see the class comment); the previous cards are
    // deleted.
    using CardMaker = std::function<QWidget *(int index)>;
    void setCardSource(int count, CardMaker make);
    // The cards held now, in their order: every card given, or those a
    // source's cells have now, from the cell firstHeld() on.
    const QList<QWidget *> &cards() const { return _cards; }
    int firstHeld() const { return _first; }
    // The cells laid out: the shown cards, or the source's count.
    int cellCount() const;
    // Places the cards again (after some were shown or hidden).
    void relayout();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSize cardSizeFor(int width) const;
    int columnsFor(int width) const;
    QRect cellRect(int index, QSize card, int columns) const;
    // Makes the cards of the rows near the shown part and lets the others go.
    void holdNearCells(QSize card, int columns);
    void watchParent();

    QList<QWidget *> _cards;
    CardMaker _make;
    int _count = 0; // the source's cells
    int _first = 0; // the cell of _cards.first()
    QPointer<QWidget> _watched; // the parent whose size tells what is shown
    int _columns = 4;
    qreal _aspect = 4.0 / 3.0;
    int _spacing = 8;
    int _margin = 8;
    qreal _share = 0;
    int _leastCardWidth = 0;
};

} // namespace quelby
