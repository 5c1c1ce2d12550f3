#pragma once

#include <QColor>
#include <QWidget>

namespace quelby {

// A plain box with a fill, rounded corners (all or only the top or bottom
// ones) and an optional 1-pixel border; it holds whatever layout it is given.
class RoundedBox : public QWidget
{
    Q_OBJECT
public:
    enum class Corners { all, top, bottom, none };

    explicit RoundedBox(
        const QColor &fill, qreal radius = 0, Corners corners = Corners::all, QWidget *parent = nullptr);

    void setFill(const QColor &fill);
    QColor fill() const { return _fill; }
    void setBorder(const QColor &border)
    {
        _border = border;
        update();
    }
    void setRadius(qreal radius)
    {
        _radius = radius;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _fill;
    QColor _border;
    qreal _radius;
    Corners _corners;
};

} // namespace quelby
