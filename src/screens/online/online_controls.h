#pragma once

#include "models/pos_enums.h"
#include "widget/box_button.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;

namespace quelby {

class CountBadge;
class ProviderTree;
class WideWatcher;

// The fills of OnlineSmallButton; never stored or sent.
enum class OnlineBtnStyle { green, white, violet, yellow, red, custom };

// The flat colour button of the online screens: full width, 30 pixels high,
// rounded, with a grey drop shadow. Without an action it is inert.
class OnlineSmallButton : public BoxButton
{
    Q_OBJECT
public:
    struct Options
    {
        QString text {};
        std::function<void()> onPressed {};
        OnlineBtnStyle style = OnlineBtnStyle::green;
        int fontSize = 14;
        QColor color = Qt::transparent; // the fill of the custom style
    };

    explicit OnlineSmallButton(Options options, QWidget *parent = nullptr);

    void setStyle(OnlineBtnStyle style);
    OnlineBtnStyle style() const { return _options.style; }
    void setOnPressed(std::function<void()> onPressed);
    QColor fillColor() const;
    QColor labelColor() const;
    Look look() const override;

private:
    Options _options;
};

// A tab button of the online bars: its label in a wide window, its picture
// ("<icon>_light" or "<icon>_dark") in a narrow one; filled dark teal when it
// stands for the tab on show.
class OnlineIconSmallButton : public BoxButton
{
    Q_OBJECT
public:
    OnlineIconSmallButton(const QString &text, const QString &icon, std::function<void()> onPressed,
        bool active, QWidget *parent = nullptr);

    void setLabel(const QString &text);
    void setActive(bool active);
    bool isActive() const { return _active; }
    bool showsPicture() const;
    Look look() const override;

private:
    QString _icon;
    bool _active;
    WideWatcher *_wide;
};

// The wait-list tab of the online bars with the count of new entries; takes
// no space unless the restaurant's wait list is switched on and the window
// is wide.
class QueueBarButton : public QWidget
{
    Q_OBJECT
public:
    QueueBarButton(
        ProviderTree &providers, bool active, std::function<void()> onPressed, QWidget *parent = nullptr);

    OnlineIconSmallButton *button() const { return _button; }
    CountBadge *badge() const { return _badge; }
    // Whether the tab is offered now.
    bool isOffered() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeBadge();

    ProviderTree &_providers;
    WideWatcher *_wide;
    OnlineIconSmallButton *_button;
    CountBadge *_badge;
};

// A full-width bar of one colour with slightly rounded corners.
class ColorLine : public QWidget
{
    Q_OBJECT
public:
    ColorLine(const QColor &color, int height, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    void setLineHeight(int height);
    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _color;
};

// The order's time of day, waiting time and item count, spread over a row.
class TimeLine : public QWidget
{
    Q_OBJECT
public:
    explicit TimeLine(QWidget *parent = nullptr);
    void setTexts(const QString &time, const QString &waiting, const QString &items);
    QStringList texts() const;

private:
    QLabel *_time;
    QLabel *_waiting;
    QLabel *_items;
};

// The table's variant: its name and time of day at the left, the time at the
// table at the right.
class TimeExtLine : public QWidget
{
    Q_OBJECT
public:
    explicit TimeExtLine(QWidget *parent = nullptr);
    void setTexts(const QString &tableName, const QString &time, const QString &waiting);
    QStringList texts() const;

private:
    QLabel *_table;
    QLabel *_time;
    QLabel *_caption;
    QLabel *_waiting;
};

// The colour bar at the left of an online order card: 10 by 39, by status;
// a hidden box keeps its room and shows nothing.
class OnlineOrderStatusBox : public QWidget
{
    Q_OBJECT
public:
    OnlineOrderStatusBox(OrderStatus status, bool hidden, QWidget *parent = nullptr);
    void setStatus(OrderStatus status);
    // Invalid for a status without a fill (cancelled) and for a hidden box.
    QColor fill() const;
    static QColor colorOf(OrderStatus status);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OrderStatus _status;
    bool _hidden;
};

// A full-width violet line one pixel high.
class VioletLine : public QWidget
{
    Q_OBJECT
public:
    explicit VioletLine(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A one-line label cut with an ellipsis when too narrow for its text.
class ElidedLabel : public QWidget
{
    Q_OBJECT
public:
    ElidedLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return _text; }
    // The text as painted at the present width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    QColor _color;
};

// A picture of the online screens beside a text, as one small row.
QWidget *onlinePictureText(const QString &icon, QLabel *text, int side = 20);

} // namespace quelby
