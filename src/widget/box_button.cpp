#include "box_button.h"

#include "theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quelby {

BoxButton::BoxButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_action)
            _action();
    });
}

void BoxButton::setAction(std::function<void()> action)
{
    _action = std::move(action);
}

void BoxButton::setChild(QWidget *child)
{
    delete _child.data();
    delete layout();
    _child = child;
    if (!child)
        return;
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->addWidget(child, 0, Qt::AlignCenter);
    refresh();
}

void BoxButton::refresh()
{
    const Look l = look();
    if (auto *row = layout()) {
        const QMargins m = l.boxMargins;
        row->setContentsMargins(m.left() + l.sideSpace, m.top(), m.right() + l.sideSpace, m.bottom());
    }
    setFixedHeight(l.height + l.boxMargins.top() + l.boxMargins.bottom());
    updateGeometry();
    update();
}

QSize BoxButton::sizeHint() const
{
    const Look l = look();
    int content = 0;
    if (_child) {
        content = _child->sizeHint().width();
    } else {
        content = QFontMetrics(l.font).horizontalAdvance(text()) + 2;
        const int pictureWidth = int(l.picture.deviceIndependentSize().width());
        if (!l.picture.isNull() && l.pictureAbove)
            content = qMax(content, pictureWidth);
        else if (!l.picture.isNull())
            content += pictureWidth + (text().isEmpty() ? 0 : l.pictureGap);
    }
    const QMargins m = l.boxMargins;
    return {content + 2 * l.sideSpace + m.left() + m.right(), l.height + m.top() + m.bottom()};
}

QSize BoxButton::minimumSizeHint() const
{
    const Look l = look();
    const QMargins m = l.boxMargins;
    int content = 0;
    if (!_child && l.smallestFontSize > 0 && (l.picture.isNull() || l.pictureAbove)) {
        QFont smallest = l.font;
        smallest.setPixelSize(qMin(l.font.pixelSize(), l.smallestFontSize));
        content = QFontMetrics(smallest).horizontalAdvance(text()) + 2;
    }
    return {content + 2 * l.sideSpace + m.left() + m.right(), l.height + m.top() + m.bottom()};
}

namespace {
// The room the label has beside (or under) the picture.
int labelRoom(const BoxButton::Look &l, const QRect &inner, const QString &text)
{
    if (l.picture.isNull() || l.pictureAbove)
        return qMax(0, inner.width());
    const int pictureWidth
        = int(l.picture.deviceIndependentSize().width()) + (text.isEmpty() ? 0 : l.pictureGap);
    return qMax(0, inner.width() - pictureWidth);
}
} // namespace

QString BoxButton::shownLabel() const
{
    if (_child)
        return {};
    const Look l = look();
    const QRect inner = rect().marginsRemoved(l.boxMargins).adjusted(l.sideSpace, 0, -l.sideSpace, 0);
    const int room = labelRoom(l, inner, text());
    return QFontMetrics(labelFont(l, room)).elidedText(text(), Qt::ElideRight, room);
}

QFont BoxButton::labelFont(const Look &l, int room) const
{
    if (l.smallestFontSize <= 0 || l.font.pixelSize() <= 0)
        return l.font;
    return Theme::fitted(l.font, text(), room, l.smallestFontSize);
}

void BoxButton::paintEvent(QPaintEvent *)
{
    const Look l = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect box = rect().marginsRemoved(l.boxMargins);
    QColor fill = l.fill;
    if (l.hoverFill.isValid() && underMouse() && isEnabled())
        fill = l.hoverFill;
    if (l.shadow.isValid() && l.fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withOpacity(l.shadow, 0.5));
        painter.drawRoundedRect(
            QRectF(box.translated(l.shadowOffset)).adjusted(-1, -1, 1, 1), l.radius + 1, l.radius + 1);
        painter.setBrush(l.shadow);
        painter.drawRoundedRect(QRectF(box.translated(l.shadowOffset)), l.radius, l.radius);
    }
    const bool border = l.border.isValid() && l.borderWidth > 0;
    const qreal inset = border ? l.borderWidth / 2 : 0;
    painter.setPen(border ? QPen(l.border, l.borderWidth) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(box).adjusted(inset, inset, -inset, -inset), l.radius, l.radius);
    if (_child)
        return;

    const QRect inner = box.adjusted(l.sideSpace, 0, -l.sideSpace, 0);
    const QSizeF pictureSize = l.picture.isNull() ? QSizeF() : l.picture.deviceIndependentSize();
    if (!l.picture.isNull() && l.pictureAbove) {
        // The picture over a line of text, both centred.
        const QFont font = labelFont(l, labelRoom(l, inner, text()));
        const QFontMetrics metrics(font);
        const QString label = metrics.elidedText(text(), Qt::ElideRight, labelRoom(l, inner, text()));
        const qreal textHeight = label.isEmpty() ? 0 : metrics.height();
        const qreal gap = label.isEmpty() ? 0 : l.pictureGap;
        const qreal top = inner.top() + (inner.height() - pictureSize.height() - gap - textHeight) / 2;
        painter.drawPixmap(QPointF(inner.left() + (inner.width() - pictureSize.width()) / 2, top), l.picture);
        painter.setFont(font);
        painter.setPen(l.label);
        painter.drawText(QRectF(inner.left(), top + pictureSize.height() + gap, inner.width(), textHeight),
            Qt::AlignHCenter | Qt::AlignTop, label);
        return;
    }
    const int pictureWidth
        = l.picture.isNull() ? 0 : int(pictureSize.width()) + (text().isEmpty() ? 0 : l.pictureGap);
    const QFont font = labelFont(l, qMax(0, inner.width() - pictureWidth));
    const QFontMetrics metrics(font);
    const QString label = metrics.elidedText(text(), Qt::ElideRight, qMax(0, inner.width() - pictureWidth));
    const int contentWidth = pictureWidth + metrics.horizontalAdvance(label);
    int x = inner.left();
    if (l.alignment & Qt::AlignHCenter)
        x = inner.left() + (inner.width() - contentWidth) / 2;
    else if (l.alignment & Qt::AlignRight)
        x = inner.right() - contentWidth;
    if (!l.picture.isNull()) {
        const qreal y = inner.top() + (inner.height() - pictureSize.height()) / 2;
        painter.drawPixmap(QPointF(x, y), l.picture);
        x += pictureWidth;
    }
    painter.setFont(font);
    painter.setPen(l.label);
    painter.drawText(QRect(x, inner.top(), inner.right() - x + 1, inner.height()),
        Qt::AlignVCenter | Qt::AlignLeft, label);
}

} // namespace quelby
