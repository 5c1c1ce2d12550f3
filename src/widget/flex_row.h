#pragma once

#include <QWidget>

class QBoxLayout;

namespace quelby {

class WideWatcher;

// Parts side by side in a wide window (filling the width, aligned across as
// asked, top by default) and one under the other in a narrow one. A part's
// share of the row is its size policy's horizontal stretch.
class FlexRow : public QWidget
{
    Q_OBJECT
public:
    explicit FlexRow(const QList<QWidget *> &parts = {}, Qt::Alignment crossAlignment = Qt::AlignTop,
        QWidget *parent = nullptr);

    void addPart(QWidget *part);
    bool isRow() const;

private:
    void arrange(bool wide);

    QBoxLayout *_layout;
    QList<QWidget *> _parts;
    Qt::Alignment _cross;
    WideWatcher *_wide;
};

} // namespace quelby
