#include "screens/menu/menu_card.h"

#include "l10n/app_localizations.h"
#include "models/helpers/uuid_gen.h"
#include "providers/restaurant_provider.h"
#include "screens/menu/menu_colors.h"
#include "screens/menu/menu_item_image.h"
#include "widget/assets.h"
#include "widget/theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolButton>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
constexpr qreal kRadius = 10;
constexpr int kMinBar = 30;
constexpr int kMinus = 36;
// The smallest size a long name is drawn at before it loses its end.
constexpr int kSmallestName = 10;
} // namespace

// What lies over the picture: the ordered quantity and the bottom bar.
class MenuCard::Layer : public QWidget
{
public:
    explicit Layer(MenuCard *card)
        : QWidget(card)
        , _card(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The bar's height for the name at the card's width.
    int barHeight() const
    {
        const Fit &fit = fitted();
        const int text = int(std::ceil(fit.lines * lineHeight(fit.size))) + 8;
        return qMax(kMinBar, qMin(text, maxBar()));
    }

    // The lines the name takes wrapped at the bar's width in a font of the
    // given pixel size (a word longer than the line breaks where it must).
    int linesAt(int size) const
    {
        const QString name = _card->nameText();
        if (name.isEmpty())
            return 1;
        QTextLayout layout(name, nameFont(size));
        layout.setTextOption(wrapping());
        layout.beginLayout();
        int lines = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(qMax(1.0, textWidth()));
            ++lines;
        }
        layout.endLayout();
        return qMax(1, lines);
    }

    qreal textWidth() const
    {
        qreal right = 0;
        const QString price = _card->priceText();
        if (!price.isEmpty())
            right += QFontMetricsF(Theme::font(14, QFont::Bold)).horizontalAdvance(price) + 8;
        if (_card->showsMore())
            right += 26;
        return width() - 16 - right;
    }

    // The name's size and lines: the card's own size, wrapped to as many
    // lines as it takes; only when those do not fit the tallest bar (half
    // the card) is the name drawn smaller, down to kSmallestName, so that a
    // waiter reads the whole dish ("Hake in green sauce", never "Hake in
    // green sa…"). Beside the cart with two-row names the bar keeps two.
    struct Fit
    {
        int size = 0;
        int lines = 1;
        bool whole = true;
    };
    const Fit &fitted() const
    {
        const QString name = _card->nameText();
        const int base = _card->nameSize();
        const bool twoRows = _card->_options.embedded && twoRowNames();
        if (_fit && _fitKey.size == size() && _fitKey.name == name && _fitKey.base == base
            && _fitKey.twoRows == twoRows && _fitKey.width == textWidth())
            return *_fit;
        Fit fit;
        fit.size = base;
        if (!name.isEmpty()) {
            const qreal room = maxBar() - 8;
            fit.lines = linesAt(fit.size);
            while (fit.size > kSmallestName && fit.lines * lineHeight(fit.size) > room) {
                --fit.size;
                fit.lines = linesAt(fit.size);
            }
            fit.whole = fit.lines * lineHeight(fit.size) <= room + 0.5;
        }
        if (twoRows)
            fit.lines = qMax(fit.lines, 2);
        _fitKey = {size(), name, base, twoRows, textWidth()};
        _fit = fit;
        return *_fit;
    }

    static QTextOption wrapping()
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return option;
    }
    static QFont nameFont(int size) { return Theme::font(size, QFont::Medium); }
    static qreal lineHeight(int size) { return QFontMetricsF(nameFont(size)).height() * 1.1; }
    int maxBar() const { return height() / 2 + kMinBar; }
    static bool twoRowNames()
    {
        const auto config = RestaurantProvider::cachedPosConfig();
        return config && config->menuNameTwoRows;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        QPainterPath shape;
        shape.addRoundedRect(box, kRadius, kRadius);
        painter.setClipPath(shape);
        if (_card->showsOrdered()) {
            painter.fillRect(box, Theme::withOpacity(Theme::grey, 0.5));
            painter.setPen(Qt::white);
            painter.setFont(Theme::font(30, QFont::Bold));
            painter.drawText(box.adjusted(8, 6, -8, 0), Qt::AlignHCenter | Qt::AlignTop,
                QString::number(_card->_quantity.ordered));
        }
        const int bar = barHeight();
        const QRectF barBox(0, box.height() - bar, box.width(), bar);
        painter.fillRect(barBox, Theme::paleGreen);
        qreal right = barBox.right() - 8;
        if (_card->showsMore()) {
            const QPixmap more = Assets::pixmap(u"more"_s, QSize(20, 20), devicePixelRatioF());
            painter.drawPixmap(QPointF(right - 20, barBox.center().y() - 10), more);
            right -= 26;
        }
        const QString price = _card->priceText();
        if (!price.isEmpty()) {
            const QFont font = Theme::font(14, QFont::Bold);
            painter.setFont(font);
            painter.setPen(Theme::text);
            const qreal width = QFontMetricsF(font).horizontalAdvance(price);
            painter.drawText(
                QRectF(right - width, barBox.top(), width, barBox.height()), Qt::AlignVCenter, price);
            right -= width + 8;
        }
        const QString name = _card->nameText();
        if (!name.isEmpty()) {
            const Fit &fit = fitted();
            const QFont font = nameFont(fit.size);
            painter.setFont(font);
            painter.setPen(Theme::text);
            const QRectF nameBox(8, barBox.top() + 4, qMax(1.0, right - 8), barBox.height() - 8);
            // The wrapped lines, centred in the bar; only a name too long
            // for the smallest size loses its end, with an ellipsis.
            const qreal step = lineHeight(fit.size);
            QTextLayout layout(name, font);
            layout.setTextOption(wrapping());
            layout.beginLayout();
            QList<std::pair<int, int>> lines;
            while (true) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(nameBox.width());
                lines.append({line.textStart(), line.textLength()});
            }
            layout.endLayout();
            const int shown = qMax(1, qMin(int(lines.size()), int((nameBox.height() + 0.5) / step)));
            qreal top = nameBox.top() + (nameBox.height() - shown * step) / 2;
            const QFontMetricsF metrics(font);
            for (int i = 0; i < shown && i < lines.size(); ++i, top += step) {
                const bool last = i == shown - 1 && shown < lines.size();
                const QString text = last
                    ? metrics.elidedText(name.mid(lines[i].first), Qt::ElideRight, nameBox.width())
                    : name.mid(lines[i].first, lines[i].second).trimmed();
                painter.drawText(QRectF(nameBox.left(), top, nameBox.width(), step),
                    Qt::AlignLeft | Qt::AlignVCenter, text);
            }
        }
    }

private:
    friend class MenuCard;
    struct FitKey
    {
        QSize size;
        QString name;
        int base = 0;
        bool twoRows = false;
        qreal width = 0;
    };
    MenuCard *_card;
    mutable std::optional<Fit> _fit;
    mutable FitKey _fitKey;
};

bool MenuCard::showsWholeName() const
{
    return static_cast<const Layer *>(_layer)->fitted().whole;
}

int MenuCard::shownNameSize() const
{
    return static_cast<const Layer *>(_layer)->fitted().size;
}

MenuCard::MenuCard(RestaurantProvider *restaurant, Options options, QWidget *parent)
    : QAbstractButton(parent)
    , _restaurant(restaurant)
    , _options(std::move(options))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    _image = new MenuItemImage(_restaurant,
        {.menuId = _options.entry.id,
            .filePdf = _options.entry.filePdf,
            .name = _options.entry.name,
            // An entry without a known colour gets the light card, on which
            // white initials or a white name would not show: they are drawn
            // as on a white card.
            .color = menuCardColor(_options.entry.color, {}).isValid() ? _options.entry.color : u"white"_s,
            .fullName = fullNameFlag(),
            .bottomInset = kMinBar},
        this);
    _layer = new Layer(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_options.onTap)
            _options.onTap(_options.entry);
    });
}

bool MenuCard::isTopLevel() const
{
    return _options.entry.parentId == QStringView(kZeroUuid);
}

bool MenuCard::fullNameFlag() const
{
    const auto config = RestaurantProvider::cachedPosConfig();
    return config && config->showFullNameOnPosProductsCards && !isTopLevel();
}

void MenuCard::setQuantity(MenuQuantity quantity)
{
    if (quantity == _quantity)
        return;
    _quantity = quantity;
    const bool minus = showsMinus();
    if (minus && !_minus)
        makeMinus();
    // Whether the minus is shown by the card, not on screen: while another
    // page covers the menu every card is off screen, and a minus left up
    // then would still be there when the menu comes back.
    if (_minus && _minus->isHidden() == minus)
        _minus->setVisible(minus);
    _layer->update();
}

// The minus is made the first time the card shows one: beside the cart no
// card ever does, and in a large category most cards never hold a quantity,
// while the button with its own style sheet was a good part of making a card
// (each step of a scroll through 20,000 products makes a page of new ones).
void MenuCard::makeMinus()
{
    _minus = new QToolButton(this);
    _minus->setIcon(Assets::icon(u"minus"_s, QSize(kMinus, kMinus)));
    _minus->setIconSize(QSize(kMinus, kMinus));
    _minus->setFixedSize(kMinus + 12, kMinus + 12);
    _minus->setFocusPolicy(Qt::NoFocus);
    _minus->setStyleSheet(u"QToolButton { border: none; background: transparent; }"_s);
    _minus->hide();
    _minus->move(width() - _minus->width(), 0);
    _minus->raise();
    connect(_minus, &QToolButton::clicked, this, [this] {
        // Only a card that holds open units takes one off.
        if (_options.onMinus && showsMinus())
            _options.onMinus(_options.entry);
    });
}

void MenuCard::setWide(bool wide)
{
    if (wide == _wide)
        return;
    _wide = wide;
    _layer->update();
}

bool MenuCard::showsOrdered() const
{
    return !_options.embedded && _quantity.ordered > 0;
}

bool MenuCard::canShowMinus() const
{
    return !_options.embedded && !_options.entry.withOption && !_options.isCategory;
}

bool MenuCard::showsMinus() const
{
    return canShowMinus() && _quantity.open > 0;
}

QString MenuCard::nameText() const
{
    if (_options.entry.filePdf.isEmpty() && fullNameFlag())
        return {};
    return _options.entry.getName(AppLocalizations::current().localeName());
}

QString MenuCard::priceText() const
{
    const auto config = RestaurantProvider::cachedPosConfig();
    if (!config || !config->menuShowPrice || isTopLevel() || _options.entry.withOption || _options.isCategory)
        return {};
    QString symbol;
    if (_restaurant && _restaurant->restaurant())
        symbol = _restaurant->restaurant()->getCurrencySymbol();
    return _options.entry.truncatePrice() + u" "_s + symbol;
}

bool MenuCard::showsMore() const
{
    return !isTopLevel() && (_options.entry.withOption || _options.isCategory);
}

QColor MenuCard::cardColor() const
{
    return menuCardColor(_options.entry.color);
}

int MenuCard::nameSize() const
{
    if (_options.embedded) {
        if (!_wide)
            return 12;
        const auto config = RestaurantProvider::cachedPosConfig();
        return int(config ? config->menuButtonFontSize : 18);
    }
    return _wide ? 18 : 12;
}

void MenuCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cardColor());
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

void MenuCard::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    _image->setGeometry(rect());
    _layer->setGeometry(rect());
    _image->setBottomInset(static_cast<Layer *>(_layer)->barHeight());
    if (_minus) {
        _minus->move(width() - _minus->width(), 0);
        _minus->raise();
    }
}

void MenuCard::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        _layer->update();
}

} // namespace quelby
