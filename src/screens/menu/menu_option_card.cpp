/*
 * Shows one option or extra as a tappable card made of stacked parts: the card paints its coloured
 * ground, the picture covers it, a see-through layer draws figures, name and frames, and the minus
 * lies on top. The owner drives it through setState, which stores the values, refits the picture's
 * free area and repaints. Whether a chosen card gets figures with a minus or just a border follows
 * from its count, kind and limit, and the drawing code asks those same tests each time. Taps run
 * the stored callbacks and leave the count alone until the next setState.
 */
#include "screens/menu/menu_option_card.h"

#include "l10n/app_localizations.h"
#include "providers/restaurant_provider.h"
#include "screens/menu/menu_colors.h"
#include "screens/menu/menu_item_image.h"
#include "screens/menu/menu_price_text.h"
#include "widget/assets.h"
#include "widget/theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
constexpr qreal kRadius = 5;
constexpr int kBarHeight = 30;
constexpr int kPricedBarHeight = 44;
constexpr int kMinus = 32;
constexpr int kFigureSize = 28;
constexpr int kFigureTop = 6;
const QColor kUnknown {0xB9, 0xBE, 0xBD};
const QColor kLilac {0xEA, 0xE3, 0xFA};
} // namespace

// What lies over the picture: the lilac layer, the name bar and the border.
class MenuOptionCard::Layer : public QWidget
{
public:
    explicit Layer(MenuOptionCard *card)
        : QWidget(card)
        , _card(card)
    {
        // The layer covers the whole card, so without this it would take the clicks meant for the
        // button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        QPainterPath shape;
        shape.addRoundedRect(box, kRadius, kRadius);
        // Clipping gives the square fills, the lilac and the name bar, the card's rounded corners.
        painter.setClipPath(shape);
        if (_card->layered()) {
            painter.fillRect(box, Theme::withOpacity(kLilac, 0.7));
            // The layer is light whatever lies under it: the figures and the
            // picture's initials are drawn dark on it, white would not show.
            painter.setPen(Theme::text);
            painter.setFont(_card->layerFont());
            painter.drawText(_card->layerTextRect(), Qt::AlignCenter, _card->layerText());
            const MenuItemImage *image = _card->image();
            // The picture lies under the lilac, so its initials are drawn once more on top. The
            // rectangle is in the picture's coordinates and is moved by its position to land on
            // the same spot; an empty one means there are no initials to repeat.
            const QRectF initials = image->initialsRect();
            if (!initials.isEmpty()) {
                const QString text = image->shownText();
                painter.setFont(image->initialsFont(text));
                painter.drawText(initials.translated(image->pos()), Qt::AlignCenter, text);
            }
        }
        const QString price = _card->priceText();
        const QFont nameFont = Theme::font(14, QFont::Medium);
        const QFont priceFont = Theme::font(12);
        const int barHeight = _card->barHeight();
        const QRectF bar(0, box.height() - barHeight, box.width(), barHeight);
        painter.fillRect(bar, Theme::paleGreen);
        const QString lang = AppLocalizations::current().localeName();
        const QString name = _card->options().entry.getName(lang);
        painter.setPen(Theme::text);
        painter.setFont(nameFont);
        // With a price, 18 pixels are left for it at the bottom: the 44 high bar keeps 44 - 3 - 18
        // = 23 for the name, close to the 24 it has in the plain 30 high bar.
        const QRectF nameBox = bar.adjusted(6, 3, -6, price.isEmpty() ? -3 : -18);
        painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(nameFont).elidedText(name, Qt::ElideRight, nameBox.width()));
        if (!price.isEmpty()) {
            painter.setFont(priceFont);
            painter.setPen(Theme::darkGrey);
            painter.drawText(bar.adjusted(6, 0, -6, -3), Qt::AlignLeft | Qt::AlignBottom, price);
        }
        // The clip ends here so that it does not trim the frame's outer edge.
        painter.setClipping(false);
        // The red mark wins over the border of a chosen card. Each frame is inset by half its pen
        // width, 1.5 for 3 and 1 for 2, so the whole stroke stays inside the box.
        if (_card->marked()) {
            painter.setPen(QPen(Theme::red, 3));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), kRadius, kRadius);
        } else if (_card->bordered()) {
            painter.setPen(QPen(Theme::main, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kRadius, kRadius);
        }
    }

private:
    MenuOptionCard *_card;
};

MenuOptionCard::MenuOptionCard(RestaurantProvider *restaurant, Options options, QWidget *parent)
    : QAbstractButton(parent)
    , _restaurant(restaurant)
    , _options(std::move(options))
{
    setFocusPolicy(Qt::NoFocus);
    _image = new MenuItemImage(_restaurant,
        {.menuId = _options.entry.id,
            .filePdf = _options.entry.filePdf,
            .name = _options.entry.getName(AppLocalizations::current().localeName()),
            .color = _options.color,
            .fullName = false,
            .bottomInset = kBarHeight},
        this);
    // Made after the picture, as later siblings are stacked above earlier ones.
    _layer = new Layer(this);
    auto *minus = new QToolButton(this);
    minus->setIcon(Assets::icon(u"minus"_s, QSize(kMinus, kMinus)));
    minus->setIconSize(QSize(kMinus, kMinus));
    minus->setAutoRaise(true);
    minus->setFocusPolicy(Qt::NoFocus);
    minus->setStyleSheet(u"QToolButton { border: none; background: transparent; }"_s);
    // Larger than the icon, 44 against 32, to give the finger more room.
    minus->setFixedSize(kMinus + 12, kMinus + 12);
    connect(minus, &QToolButton::clicked, this, [this] {
        if (_options.onRemove)
            _options.onRemove();
    });
    _minus = minus;
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_options.onAdd)
            _options.onAdd();
    });
    // Runs the first state through the same path as later ones, which also corrects the picture's
    // bottom inset when a price makes the bar taller. The callbacks are passed by value, so they
    // are copied before the members are overwritten.
    setState(_options.count, _options.weight, _options.price, _options.onAdd, _options.onRemove);
}

// Replaces the whole state, so a value that has not changed must be passed again. An empty onAdd
// makes the card ignore clicks and show the plain arrow. The fields are stored first because
// layered() and fitImage() read them.
void MenuOptionCard::setState(
    qint64 count, qint64 weight, double price, std::function<void()> onAdd, std::function<void()> onRemove)
{
    _options.count = count;
    _options.weight = weight;
    _options.price = price;
    _options.onAdd = std::move(onAdd);
    _options.onRemove = std::move(onRemove);
    setCursor(_options.onAdd ? Qt::PointingHandCursor : Qt::ArrowCursor);
    _minus->setVisible(layered());
    fitImage();
    update();
    // The layer is a widget of its own and is asked to repaint separately.
    _layer->update();
}

void MenuOptionCard::setMarked(bool marked)
{
    if (_marked == marked)
        return;
    _marked = marked;
    _layer->update();
}

QString MenuOptionCard::shortPrice(double price)
{
    return menuShortPrice(price);
}

// Together with bordered() this splits the chosen cards in two: an extra with limit 5 and count 2
// is layered, while an option, or an extra with limit 1, is bordered. With count 0 neither holds.
bool MenuOptionCard::layered() const
{
    return _options.count > 0 && !_options.entry.isOption && _options.limit != 1;
}

bool MenuOptionCard::bordered() const
{
    return _options.count > 0 && (_options.entry.isOption || _options.limit == 1);
}

QString MenuOptionCard::layerText() const
{
    if (!layered())
        return {};
    // A weighed entry shows its weight in place of the count, 250 as "250g".
    if (_options.entry.isWeight)
        return QString::number(_options.weight) + u"g"_s;
    return QString::number(_options.count);
}

// An empty result also means a lower bar, through barHeight(). An entry with a custom price shows
// the price given to setState, not the menu's. Without a restaurant the currency is left out but
// the price still appears.
QString MenuOptionCard::priceText() const
{
    const std::optional<PosConfig> &config = RestaurantProvider::cachedPosConfig();
    if (!config || !config->menuShowPrice)
        return {};
    const double price = _options.entry.isCustomPrice ? _options.price : _options.entry.price;
    QString currency;
    if (_restaurant && _restaurant->restaurant())
        currency = _restaurant->restaurant()->currency;
    return shortPrice(price) + u" "_s + currency;
}

int MenuOptionCard::barHeight() const
{
    return priceText().isEmpty() ? kBarHeight : kPricedBarHeight;
}

QFont MenuOptionCard::layerFont() const
{
    // Large figures, but on a small card no taller than half the room above
    // the name bar: the picture's initials keep the other half.
    QFont font = Theme::font(kFigureSize, QFont::Bold);
    // On a card 100 high with a 30 high bar the room is 70 / 2 - 6 = 29; a font 33 high is then
    // cut from 28 to 24 pixels, and never below 8. A card with no room yet, such as one of height
    // 0, keeps the full size.
    const qreal room = (height() - barHeight()) / 2.0 - kFigureTop;
    const qreal tall = QFontMetricsF(font).height();
    if (tall > room && room > 0)
        font.setPixelSize(qMax(8, int(kFigureSize * room / tall)));
    return font;
}

QRectF MenuOptionCard::layerTextRect() const
{
    if (!layered())
        return {};
    const QFontMetricsF metrics(layerFont());
    // Centred between the card's left edge and the minus.
    const qreal left = 6;
    // On a card 100 wide the span runs from 6 to 62, so text 20 wide starts at 24. The qMax keeps
    // the span from turning negative on a very narrow card.
    const qreal right = qMax(left, qreal(width() - kMinus - 6));
    const qreal advance = metrics.horizontalAdvance(layerText());
    return QRectF((left + right - advance) / 2, kFigureTop, advance, metrics.height());
}

QColor MenuOptionCard::cardColor() const
{
    return menuCardColor(_options.color, kUnknown);
}

void MenuOptionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cardColor());
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

void MenuOptionCard::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    place();
}

void MenuOptionCard::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The layer looks the name up at each paint, so a repaint is enough to change its language.
    if (event->type() == QEvent::LanguageChange)
        _layer->update();
}

// The insets depend on the count and price as well as on the card's size, so both setState() and
// place() call this.
void MenuOptionCard::fitImage()
{
    _image->setBottomInset(barHeight());
    // The picture's text and icon keep below the figures of the layer.
    _image->setTopInset(layered() ? qCeil(layerTextRect().bottom()) : 0);
}

void MenuOptionCard::place()
{
    _image->setGeometry(rect());
    fitImage();
    _layer->setGeometry(rect());
    _minus->move(width() - _minus->width(), 0);
    // Keeps the minus above the layer and the picture, which fill the whole card.
    _minus->raise();
}

} // namespace quelby
