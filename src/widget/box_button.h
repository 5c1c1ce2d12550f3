#pragma once

#include <QAbstractButton>
#include <QMargins>
#include <QPixmap>
#include <QPointer>

#include <functional>

namespace quelby {

// The painted base of the bar, tab and pad buttons: a filled rounded box
// holding an optional picture and a one-line label cut with an ellipsis, or a
// control given in place of the label. Each kind says its look.
class BoxButton : public QAbstractButton
{
    Q_OBJECT
public:
    struct Look
    {
        QColor fill = Qt::transparent;
        QColor hoverFill {}; // invalid: no hover tint
        QColor label {};
        QColor border {}; // invalid: no border
        qreal borderWidth = 1;
        qreal radius = 0;
        int sideSpace = 0;
        QFont font {};
        QPixmap picture {}; // before the label
        int pictureGap = 0; // between picture and label
        bool pictureAbove = false; // the picture over the label, not before it
        QMargins boxMargins {}; // space around the box inside the widget
        int height = 48; // of the box
        Qt::Alignment alignment = Qt::AlignCenter;
        QColor shadow {}; // invalid: no shadow
        QPoint shadowOffset {};
        // When above 0, a label too long for the box is drawn smaller, down
        // to this pixel size, before it is cut; the box never gets narrower
        // than the label at that size.
        int smallestFontSize = 0;
    };

    explicit BoxButton(QWidget *parent = nullptr);

    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(_action); }
    // A control shown instead of the label; the button owns it.
    void setChild(QWidget *child);
    QWidget *child() const { return _child; }

    // The look painted now.
    virtual Look look() const = 0;
    // The label as painted at the present size: the text, or the text cut
    // with an ellipsis when the button is too narrow for it; empty when a
    // control stands in place of the label.
    QString shownLabel() const;
    // The font the label is drawn with in that room: the look's, or one
    // drawn smaller down to its smallest size.
    QFont labelFont(const Look &look, int room) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Re-reads the look: call after a change of state.
    void refresh();

private:
    std::function<void()> _action {};
    QPointer<QWidget> _child;
};

} // namespace quelby
