#pragma once

#include <QWidget>

namespace quelby {

// A dashed leader filling the free width between a label and its value.
class PointsLine : public QWidget
{
    Q_OBJECT
public:
    explicit PointsLine(QWidget *parent = nullptr);

    // The x positions of the dashes in a line of that width.
    static QList<int> dashPositions(int width, int dashWidth);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quelby
