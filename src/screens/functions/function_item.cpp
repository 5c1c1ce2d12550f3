/*
 * Draws a tile as a single button, with labels laid over a box painted by hand. All that the tile
 * shows is held in _options: the setters change it and call refresh, which brings the labels, end
 * mark, height and cursor in line with it. The second line is also fitted again on each resize,
 * since its cut depends on the width.
 */
#include "screens/functions/function_item.h"

#include "widget/assets.h"
#include "widget/loader.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Used both for the width of the icon label and for the painted block, so that the icon sits in
// the middle of its colour.
constexpr int kIconBlock = 48;
constexpr int kIconSize = 26;
constexpr qreal kRadius = 8;

} // namespace

FunctionItem::FunctionItem(Options options, QWidget *parent)
    : QAbstractButton(parent)
    , _options(std::move(options))
    , _icon(Theme::plainLabel())
    , _label(Theme::label(QString(), 17, Theme::text))
    , _second(Theme::label(QString(), 13, Theme::red))
    , _loader(new Loader(Theme::main, 22, 0))
    , _warning(Theme::plainLabel())
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _icon->setFixedWidth(kIconBlock);
    _icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    _icon->setAlignment(Qt::AlignCenter);
    _label->setWordWrap(true);
    _second->setWordWrap(true);
    _warning->setPixmap(Assets::pixmap(u"exclamation"_s, QSize(24, 24), 1.0, Theme::red));
    // The parts let mouse events through, so a tap anywhere in the box lands on the button itself.
    for (QWidget *part : {static_cast<QWidget *>(_icon), static_cast<QWidget *>(_label),
             static_cast<QWidget *>(_second), static_cast<QWidget *>(_loader), static_cast<QWidget *>(_warning)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *text = new QVBoxLayout;
    text->setSpacing(0);
    text->addStretch();
    text->addWidget(_label);
    text->addWidget(_second);
    text->addStretch();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(12);
    row->addWidget(_icon);
    row->addLayout(text, 1);
    row->addWidget(_loader, 0, Qt::AlignVCenter);
    row->addWidget(_warning, 0, Qt::AlignVCenter);
    // The action is looked up at the time of the click, so setAction needs no new connection and a
    // tile without an action ignores the tap.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_options.action)
            _options.action();
    });
    refresh();
}

QString FunctionItem::label() const
{
    return _options.label;
}

QString FunctionItem::secondLine() const
{
    return _options.secondLine;
}

QColor FunctionItem::color() const
{
    return _options.color.value_or(Theme::lightGreen);
}

void FunctionItem::setLabel(const QString &label)
{
    _options.label = label;
    refresh();
}

void FunctionItem::setAction(std::function<void()> action)
{
    _options.action = std::move(action);
    refresh();
}

void FunctionItem::setEndMark(EndMark end)
{
    _options.end = end;
    refresh();
}

void FunctionItem::setSecondLine(const QString &text)
{
    _options.secondLine = text;
    refresh();
}

// Replaces all three values together: no colour returns the block to light green, and leaving out
// the opacity sets it back to 1.0.
void FunctionItem::setIconLook(const QString &icon, std::optional<QColor> color, qreal opacity)
{
    _options.icon = icon;
    _options.color = color;
    _options.iconOpacity = opacity;
    refresh();
}

void FunctionItem::refresh()
{
    _label->setText(_options.label);
    // The button's own text is not drawn, because paintEvent is replaced here; the visible text is
    // the one in _label.
    setText(_options.label);
    // At most two lines of the second text; the rest is cut with an ellipsis.
    const QString second = _options.secondLine;
    fitSecondLine();
    _second->setVisible(!second.isEmpty());
    // Room for two lines of text: a line spacing of 16 gives a limit of 34 pixels.
    _second->setMaximumHeight(_second->fontMetrics().lineSpacing() * 2 + 2);
    _loader->setVisible(_options.end == EndMark::busy);
    _warning->setVisible(_options.end == EndMark::warning);
    // A dark block gets a white icon: a lightness of 100 does, 200 keeps the main colour. The
    // default light green does not count, as only a colour set in the options is tested.
    const bool white = _options.color && _options.color->lightness() < 160;
    if (!_options.icon.isEmpty())
        _icon->setPixmap(Assets::pixmap(_options.icon, QSize(kIconSize, kIconSize), 1.0, white ? QColor(Qt::white) : Theme::main));
    setFixedHeight(second.isEmpty() ? kHeight : kHeightTwoLines);
    setCursor(_options.action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void FunctionItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of half a pixel puts the 1 pixel pen on whole pixels inside the widget: at a width
    // of 200 the outline runs from 0.5 to 199.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(outline, Theme::paleGreen);
    painter.setPen(QPen(Theme::greenBorder, 1));
    painter.drawPath(outline);
    // The icon block, rounded on the left only.
    painter.save();
    painter.setClipPath(outline);
    QColor block = color();
    // The opacity scales the alpha the colour already has: 0.8 at an opacity of 0.5 is painted
    // with 0.4.
    block.setAlphaF(block.alphaF() * _options.iconOpacity);
    painter.fillRect(QRectF(0, 0, kIconBlock, height()), block);
    painter.restore();
}

void FunctionItem::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    fitSecondLine();
}

void FunctionItem::fitSecondLine()
{
    // Two lines at most; what does not fit ends in an ellipsis.
    const int width = qMax(1, _label->width());
    // The cut starts from the full text in the options, so widening the tile brings words back.
    // The width is taken from _label, since the layout gives a hidden _second no geometry. At a
    // width of 200 the text may take 376 pixels, which word wrap then breaks into lines.
    _second->setText(_second->fontMetrics().elidedText(_options.secondLine, Qt::ElideRight, 2 * width - 24));
}

} // namespace quelby
