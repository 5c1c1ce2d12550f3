#pragma once

#include <QColor>
#include <QWidget>

namespace quelby {

// A red circle holding a short text, usually a count; it widens into a pill
// for longer texts.
class CountBadge : public QWidget
{
    Q_OBJECT
public:
    explicit CountBadge(
        const QString &text, const QColor &textColor = QColor(0xF2, 0xF0, 0xF0), QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return _text; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    QColor _textColor;
};

} // namespace quelby
