/*
 * Draws and lays out the small widgets of the online order screens: flat buttons, bar tabs with a
 * badge, colour bars, text rows and a label that shortens itself. The two button classes describe
 * themselves through look(), so their setters store the new state and then call refresh(). The
 * plain painted widgets keep their state in fields, and their setters end in update().
 * QueueBarButton holds no state of its own about the wait list: each signal it listens to leads to
 * refresh(), which reads the providers and the window width anew.
 */
#include "screens/online/online_controls.h"

#include "providers/provider_tree.h"
#include "sync/order_polling.h"
#include "sync/sync_provider.h"
#include "widget/assets.h"
#include "widget/count_badge.h"
#include "widget/follow_language.h"
#include "widget/theme.h"
#include "widget/touch_target.h"
#include "widget/wide_watcher.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

// ---- OnlineSmallButton

OnlineSmallButton::OnlineSmallButton(Options options, QWidget *parent)
    : BoxButton(parent)
    , _options(std::move(options))
{
    // The parameter was moved into _options above, so the text and the action have to be read from
    // the member.
    setText(_options.text);
    setAction(_options.onPressed);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refresh();
}

void OnlineSmallButton::setStyle(OnlineBtnStyle style)
{
    _options.style = style;
    refresh();
}

// The action is copied into the options first and moved into the base afterwards; the other way
// round the options would store a moved-from function.
void OnlineSmallButton::setOnPressed(std::function<void()> onPressed)
{
    _options.onPressed = onPressed;
    setAction(std::move(onPressed));
}

// The colour is used only for the custom style, and since it is transparent by default, that style
// needs one to show a fill. The switch has no default case, so a new enumerator can raise a
// compiler warning; the last return covers values outside the enumeration.
QColor OnlineSmallButton::fillColor() const
{
    switch (_options.style) {
    case OnlineBtnStyle::green:
        return Theme::main;
    case OnlineBtnStyle::white:
        return Qt::white;
    case OnlineBtnStyle::violet:
        return Theme::violet;
    case OnlineBtnStyle::yellow:
        return Theme::yellow;
    case OnlineBtnStyle::red:
        return Theme::red;
    case OnlineBtnStyle::custom:
        return _options.color;
    }
    return Theme::main;
}

QColor OnlineSmallButton::labelColor() const
{
    // A custom fill gets a white label too, however light its colour.
    return _options.style == OnlineBtnStyle::white ? QColor(Qt::black) : QColor(Qt::white);
}

BoxButton::Look OnlineSmallButton::look() const
{
    Look l;
    l.fill = fillColor();
    l.label = labelColor();
    l.radius = 10;
    l.sideSpace = 6;
    l.font = Theme::font(_options.fontSize);
    l.shadow = Theme::withOpacity(Theme::grey, 0.5);
    // The offset of 3 has to stay below the margin of 4 set next, or the shadow would run out of
    // its room.
    l.shadowOffset = QPoint(3, 3);
    // Room for the shadow below and at the right; with it the button is a
    // finger's height.
    l.boxMargins = QMargins(0, 0, 4, 4);
    // Reads the margin set just above, so it must come after it: box and margin together always
    // make kTouchTarget.
    l.height = kTouchTarget - l.boxMargins.bottom();
    return l;
}

// ---- OnlineIconSmallButton

OnlineIconSmallButton::OnlineIconSmallButton(
    const QString &text, const QString &icon, std::function<void()> onPressed, bool active, QWidget *parent)
    : BoxButton(parent)
    , _icon(icon)
    , _active(active)
    , _wide(new WideWatcher(this))
{
    setText(text);
    setAction(std::move(onPressed));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // look() chooses between picture and label by the window's width, so crossing that limit needs
    // a refresh.
    connect(_wide, &WideWatcher::wideChanged, this, [this] { refresh(); });
    refresh();
}

void OnlineIconSmallButton::setLabel(const QString &text)
{
    setText(text);
    refresh();
}

void OnlineIconSmallButton::setActive(bool active)
{
    _active = active;
    refresh();
}

bool OnlineIconSmallButton::showsPicture() const
{
    return !_wide->wide();
}

BoxButton::Look OnlineIconSmallButton::look() const
{
    Look l;
    l.fill = _active ? Theme::main : Theme::lightGreen;
    l.radius = 10;
    l.height = 50;
    l.sideSpace = 16;
    if (showsPicture()) {
        // The picture alone; the label is painted only in wide windows.
        const QString name = _icon + (_active ? u"_light"_s : u"_dark"_s);
        // With the icon "queue" an active tab asks for "queue_light" in white, an inactive one for
        // "queue_dark" in dark grey. Passing the device's pixel ratio lets the picture suit the
        // screen it is on.
        l.picture = Assets::pixmap(
            name, QSize(28, 28), devicePixelRatioF(), _active ? QColor(Qt::white) : Theme::darkGrey);
        // The text stays set in a narrow window, so it gets a tiny font and no colour instead of
        // being removed; it is there again when the window widens.
        l.font = Theme::font(1);
        l.label = Qt::transparent;
    } else {
        l.font = Theme::font(_active ? 22 : 20, QFont::Light);
        l.label = _active ? QColor(Qt::white) : Theme::darkGrey;
    }
    return l;
}

// ---- QueueBarButton

QueueBarButton::QueueBarButton(
    ProviderTree &providers, bool active, std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _wide(new WideWatcher(this))
    , _button(new OnlineIconSmallButton(QString(), u"queue"_s, std::move(onPressed), active))
    , _badge(new CountBadge(QString()))
{
    auto *row = new QHBoxLayout(this);
    // The badge overhangs the button's top right corner; as much room
    // below keeps the button in line with the bar's other tabs.
    row->setContentsMargins(3, 8, 8, 8);
    row->setSpacing(0);
    row->addWidget(_button);
    // The badge is in no layout, because it overlaps the button. It therefore needs its parent set
    // by hand, and its place from placeBadge().
    _badge->setParent(this);
    // These three signals cover what refresh() depends on: the window's width, the restaurant's
    // settings and the number of new entries.
    connect(_wide, &WideWatcher::wideChanged, this, &QueueBarButton::refresh);
    connect(&providers.sync(), &SyncProvider::changed, this, &QueueBarButton::refresh);
    connect(providers.sync().polling(), &OrderPolling::changed, this, &QueueBarButton::refresh);
    // The button was made with an empty text and gets its label here. A new label can change the
    // button's width and so move the corner the badge sits on.
    followLanguage(this, [this] {
        _button->setLabel(QueueBarButton::tr("Wait list"));
        placeBadge();
    });
    refresh();
}

// Both optionals are tested before they are read, so a missing restaurant or a missing
// experimental block counts as switched off.
bool QueueBarButton::isOffered() const
{
    const std::optional<PosRestaurant> &restaurant = _providers.sync().restaurant();
    const bool on = restaurant && restaurant->experimental && restaurant->experimental->queue;
    return on && _wide->wide();
}

void QueueBarButton::refresh()
{
    const bool offered = isOffered();
    // Hidden, the tab takes no room in its bar.
    setVisible(offered);
    const int count = _providers.sync().polling()->newQueueCount();
    // The text is set before placeBadge() runs, since a longer number can change the size hint. A
    // count of 0 is written as well, but the badge is then hidden.
    _badge->setText(QString::number(count));
    _badge->setVisible(offered && count > 0);
    placeBadge();
}

void QueueBarButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBadge();
}

// Centres the badge on the button's top right corner without leaving the widget at the top. With
// the button at (3, 8) and 100 wide, box.right() is 102; a badge of 16 by 16 goes to x = 102 - 8 =
// 94 and y = max(0, 8 - 8) = 0.
void QueueBarButton::placeBadge()
{
    // Both offsets below use the badge's size, so it is resized first.
    _badge->resize(_badge->sizeHint());
    const QRect box = _button->geometry();
    _badge->move(box.right() - _badge->width() / 2, qMax(0, box.top() - _badge->height() / 2));
    _badge->raise();
}

// ---- ColorLine

ColorLine::ColorLine(const QColor &color, int height, QWidget *parent)
    : QWidget(parent)
    , _color(color)
{
    setFixedHeight(height);
}

void ColorLine::setColor(const QColor &color)
{
    _color = color;
    update();
}

void ColorLine::setLineHeight(int height)
{
    setFixedHeight(height);
}

void ColorLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_color);
    const qreal radius = qMin<qreal>(3, height() / 2.0);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

// ---- TimeLine and TimeExtLine

QWidget *onlinePictureText(const QString &icon, QLabel *text, int side)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto *picture = Theme::plainLabel();
    // The ratio is fixed at 2 here, whatever the screen; the tab buttons pass their own.
    picture->setPixmap(Assets::pixmap(icon, QSize(side, side), 2.0));
    row->addWidget(picture);
    row->addWidget(text);
    return holder;
}

TimeLine::TimeLine(QWidget *parent)
    : QWidget(parent)
    , _time(Theme::label(QString(), 16, Theme::navy))
    , _waiting(Theme::label(QString(), 16, Theme::navy))
    , _items(Theme::label(QString(), 16, Theme::navy))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    // The stretches between the three pairs push the first to the left edge and the last to the
    // right edge.
    row->addWidget(onlinePictureText(u"clock"_s, _time));
    row->addStretch();
    row->addWidget(onlinePictureText(u"wait"_s, _waiting));
    row->addStretch();
    row->addWidget(onlinePictureText(u"bag"_s, _items));
}

void TimeLine::setTexts(const QString &time, const QString &waiting, const QString &items)
{
    _time->setText(time);
    _waiting->setText(waiting);
    _items->setText(items);
}

QStringList TimeLine::texts() const
{
    return {_time->text(), _waiting->text(), _items->text()};
}

TimeExtLine::TimeExtLine(QWidget *parent)
    : QWidget(parent)
    , _table(Theme::label(QString(), 16, Theme::navy))
    , _time(Theme::label(QString(), 16, Theme::navy))
    , _caption(Theme::label(QString(), 16, Theme::navy))
    , _waiting(Theme::label(QString(), 16, Theme::navy))
{
    auto *left = new QVBoxLayout;
    left->setSpacing(7);
    left->addWidget(_table);
    left->addWidget(_time);
    auto *right = new QVBoxLayout;
    right->setSpacing(7);
    right->addWidget(onlinePictureText(u"wait"_s, _caption), 0, Qt::AlignRight);
    right->addWidget(_waiting, 0, Qt::AlignRight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(left);
    row->addStretch();
    row->addLayout(right);
    // The caption comes from the translation alone, which is why setTexts() takes three texts
    // while texts() returns four.
    followLanguage(this, [this] { _caption->setText(TimeExtLine::tr("Time at the table")); });
}

void TimeExtLine::setTexts(const QString &tableName, const QString &time, const QString &waiting)
{
    _table->setText(tableName);
    _time->setText(time);
    _waiting->setText(waiting);
}

QStringList TimeExtLine::texts() const
{
    return {_table->text(), _time->text(), _caption->text(), _waiting->text()};
}

// ---- OnlineOrderStatusBox and VioletLine

OnlineOrderStatusBox::OnlineOrderStatusBox(OrderStatus status, bool hidden, QWidget *parent)
    : QWidget(parent)
    , _status(status)
    , _hidden(hidden)
{
    // The size does not depend on _hidden, so cards with and without a visible bar stay aligned.
    setFixedSize(10, 39);
}

void OnlineOrderStatusBox::setStatus(OrderStatus status)
{
    _status = status;
    update();
}

// A cancelled order leaves the switch and gets an invalid colour, which paintEvent() takes as
// nothing to paint. The three paid states share one colour.
QColor OnlineOrderStatusBox::colorOf(OrderStatus status)
{
    switch (status) {
    case OrderStatus::isNew:
        return Theme::yellow;
    case OrderStatus::processed:
        return Theme::amber;
    case OrderStatus::ready2pay:
        return Theme::violet;
    case OrderStatus::paid:
    case OrderStatus::paidSynced:
    case OrderStatus::closedAuto:
        return Theme::main;
    case OrderStatus::removed:
        return Theme::red;
    case OrderStatus::marked:
        return Theme::grey;
    case OrderStatus::canceled:
        break;
    }
    return {};
}

QColor OnlineOrderStatusBox::fill() const
{
    return _hidden ? QColor() : colorOf(_status);
}

void OnlineOrderStatusBox::paintEvent(QPaintEvent *)
{
    const QColor color = fill();
    if (!color.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(rect()), 5, 5);
}

VioletLine::VioletLine(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
}

void VioletLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::violet);
}

// ---- ElidedLabel

ElidedLabel::ElidedLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , _text(text)
    , _color(color)
{
    // The font is kept as the widget's own, so that fontMetrics() measures with the same font
    // paintEvent() draws with.
    setFont(font);
    // Ignored keeps a long text from widening the layout: the label takes the width it is given
    // and cuts its text to it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text)
{
    _text = text;
    // The hint depends on the text, so the layout has to be told besides the repaint.
    updateGeometry();
    update();
}

// Cut afresh at each call from the full text, so widening the label brings the missing end back.
QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(_text, Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(_text) + m.left() + m.right(),
        fontMetrics().height() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    // A width of 0 lets the label shrink below its text, while the height always keeps one full
    // line.
    return {0, fontMetrics().height() + m.top() + m.bottom()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(_color);
    painter.setFont(font());
    // Draws into the same rectangle whose width shownText() measured, so the margins are respected
    // in both.
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace quelby
