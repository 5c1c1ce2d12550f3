#pragma once

#include <QWidget>

namespace quelby {

// Lays its cards out in rows of a fixed number of columns, each card of the
// same width and of a fixed width-to-height ratio, and takes the height its
// rows need. Cards are placed, never rebuilt, when the width or the set of
// shown cards changes; a hidden card takes no cell.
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
    const QList<QWidget *> &cards() const { return _cards; }
    // Places the cards again (after some were shown or hidden).
    void relayout();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize cardSizeFor(int width) const;
    int columnsFor(int width) const;
    int shownCount() const;

    QList<QWidget *> _cards;
    int _columns = 4;
    qreal _aspect = 4.0 / 3.0;
    int _spacing = 8;
    int _margin = 8;
    qreal _share = 0;
    int _leastCardWidth = 0;
};

} // namespace quelby
