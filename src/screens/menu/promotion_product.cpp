/*
 * Draws one bonus product as a tappable card made of a white rounded base, a picture child and a
 * layer on top that holds the count and the bottom bar. The constructor looks the ids up in the
 * menu once and copies the entries it finds; names and prices are later worked out from those
 * copies. The layer stores no count or text and asks the card for them on each paint, so a change
 * needs only a repaint of the layer. A tap reports the ids through the callback and leaves the
 * count as it is until setCount() is called.
 */
#include "screens/menu/promotion_product.h"

#include "l10n/app_localizations.h"
#include "models/helpers/round_double.h"
#include "providers/restaurant_provider.h"
#include "screens/menu/menu_item_image.h"
#include "widget/theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
constexpr qreal kRadius = 8;
// Used both for the bar the layer paints and for the picture's bottom inset, so the two stay in
// step.
constexpr int kBarHeight = 44;
} // namespace

// What lies over the picture: the grey layer with the count and the bar.
class PromotionProduct::Layer : public QWidget
{
public:
    explicit Layer(PromotionProduct *card)
        : QWidget(card)
        , _card(card)
    {
        // The layer covers the whole card; with this attribute Qt delivers mouse events as if it
        // were not there.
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
        // The fills below are plain rectangles; the clip gives them the card's rounded corners.
        painter.setClipPath(shape);
        // On a card 160 high the bar runs from 116 to 160, and the grey with the count fills 0 to
        // 116.
        const QRectF bar(0, box.height() - kBarHeight, box.width(), kBarHeight);
        if (_card->count() > 0) {
            painter.fillRect(box.adjusted(0, 0, 0, -kBarHeight), Theme::withOpacity(Theme::darkGrey, 0.75));
            painter.setPen(Qt::white);
            painter.setFont(Theme::font(40, QFont::Bold));
            painter.drawText(
                box.adjusted(0, 0, 0, -kBarHeight), Qt::AlignCenter, QString::number(_card->count()));
        }
        painter.fillRect(bar, Theme::paleGreen);
        const QString price = _card->priceText();
        const QFont priceFont = Theme::font(14, QFont::Bold);
        // The 8 is the gap kept between name and price.
        const int priceWidth = QFontMetrics(priceFont).horizontalAdvance(price) + 8;
        painter.setPen(Theme::text);
        painter.setFont(priceFont);
        painter.drawText(bar.adjusted(6, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, price);
        // The name takes two lines before it gives way.
        const QFont nameFont = Theme::font(13, QFont::Medium);
        painter.setFont(nameFont);
        // The price is measured first and the name gets what is left: with a bar 150 wide and a
        // price text of 50, priceWidth is 58 and the name runs from 6 to 86.
        const QRectF nameBox = bar.adjusted(6, 2, -6 - priceWidth, -2);
        painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, _card->nameText());
    }

private:
    PromotionProduct *_card;
};

PromotionProduct::PromotionProduct(RestaurantProvider *restaurant, const PosPromotion &promotion,
    qint64 count, const QString &menuId, const QString &menuSubId,
    std::function<void(const QString &, const QString &)> onAdd, QWidget *parent)
    : QAbstractButton(parent)
    , _restaurant(restaurant)
    , _promotion(promotion)
    , _count(count)
{
    setFocusPolicy(Qt::NoFocus);
    const QHash<QString, PosMenu> &menu = RestaurantProvider::menuMap();
    const auto product = menu.constFind(menuId);
    // Returning here leaves `_product` unset, the image and layer null and the click unconnected,
    // which is why the other methods test for each of these.
    if (product == menu.constEnd() || product->multicomponent)
        return;
    _product = *product;
    // An option counts only if the menu marks it as one and it belongs to this very product;
    // otherwise the card shows the product's own name and price.
    if (product->withOption && !menuSubId.isEmpty()) {
        const auto option = menu.constFind(menuSubId);
        if (option != menu.constEnd() && option->isOption && option->parentId == product->id)
            _option = *option;
    }
    setCursor(Qt::PointingHandCursor);
    _image = new MenuItemImage(
        _restaurant, {.menuId = _product->id, .filePdf = _product->filePdf, .bottomInset = kBarHeight}, this);
    // Created after the picture, because a later sibling is stacked above an earlier one.
    _layer = new Layer(this);
    // The ids are captured by value, since the references passed in may not outlive the
    // constructor.
    connect(this, &QAbstractButton::clicked, this, [onAdd = std::move(onAdd), menuId, menuSubId] {
        if (onAdd)
            onAdd(menuId, menuSubId);
    });
}

void PromotionProduct::setCount(qint64 count)
{
    if (count == _count)
        return;
    _count = count;
    if (_layer)
        _layer->update();
}

QString PromotionProduct::nameText() const
{
    if (!_product)
        return {};
    // The language is read on each call, so a repaint is enough to show the name in a new one.
    const QString lang = AppLocalizations::current().localeName();
    QString name = _product->getName(lang);
    if (_option)
        name += u' ' + _option->getName(lang);
    return name;
}

double PromotionProduct::bonusPrice() const
{
    if (!_product)
        return 0;
    // An option's price replaces the product's and is not added to it. If calcDiscount() gives 2.5
    // for a price of 10, the result is 7.5.
    const double price = _option ? _option->price : _product->price;
    return roundDouble(price - _promotion.calcDiscount(price));
}

QString PromotionProduct::priceText() const
{
    if (!_product)
        return {};
    QString currency;
    // Without a loaded restaurant the amount is shown with no currency symbol.
    if (_restaurant && _restaurant->restaurant())
        currency = _restaurant->restaurant()->getCurrencySymbol();
    return QString::number(bonusPrice(), 'f', 2) + u' ' + currency;
}

// Paints only the base; the child widgets draw over it.
void PromotionProduct::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

void PromotionProduct::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    if (_image)
        _image->setGeometry(rect());
    if (_layer)
        _layer->setGeometry(rect());
}

void PromotionProduct::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The layer's texts are fetched while painting, so a language switch has to trigger a repaint.
    if (event->type() == QEvent::LanguageChange && _layer)
        _layer->update();
}

} // namespace quelby
