/*
 * Shows where a delivery goes and hands its address or phone number to the system. OrderMap turns
 * its size and zoom into a picture request and paints the answer when it comes. OrderMapScale only
 * passes clicks to its two callbacks and has to be told the resulting zoom through setZoom, so its
 * owner keeps map and buttons in step. The two contact buttons build a link with createUri or
 * telUri, pass it to the url launcher and show a snack bar when that returns false.
 */
#include "screens/courier/order_map.h"

#include "helpers/async.h"
#include "services/app_context.h"
#include "widget/assets.h"
#include "widget/courier_button.h"
#include "widget/follow_language.h"
#include "widget/picture_decode.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The same range as OrderCourierScreen::kMinZoom and kMaxZoom; change both pairs together.
constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 20;
// The route and call buttons are rounder and framed twice as strongly as
// the other courier buttons, and lie flat.
constexpr qreal kContactRadius = 14;
constexpr qreal kContactBorder = 2;
// Half of a narrow side panel each: a long text is drawn smaller, not cut.
constexpr int kContactSmallestFont = 11;

// Gives the fewest digits that read back as the same double, with a point and never a decimal
// comma, which would clash with the comma between the coordinates in createUri.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Names the OrderMapBtn context so that both buttons share one translation. Callers append the
// target, hence the space at the end.
QString unableText()
{
    return QCoreApplication::translate("quelby::OrderMapBtn", "Unable to launch ");
}

} // namespace

QUrl createUri(std::optional<double> latitude, std::optional<double> longitude, const QString &address)
{
    // A coordinate of exactly 0 counts as missing: 0 and 0 search for the address, while 48.85 and
    // 2.35 give the text "48.85,2.35".
    const bool position = latitude && longitude && *latitude != 0 && *longitude != 0;
    const QString text = position ? shortest(*latitude) + u',' + shortest(*longitude) : address;
    QUrlQuery query;
    query.addQueryItem(u"api"_s, u"1"_s);
    // Encoded beforehand because QUrlQuery passes a + through unchanged, which a server may read
    // as a space, and takes a % with two hex digits as already encoded.
    query.addQueryItem(u"query"_s, QString::fromLatin1(QUrl::toPercentEncoding(text)));
    QUrl url(u"https://www.google.com"_s);
    url.setPath(u"/maps/search/"_s);
    url.setQuery(query);
    return url;
}

QUrl telUri(const QString &phone)
{
    // "+12 (34) 56-78" becomes tel:+12345678; a text without digits or a plus leaves the path
    // empty.
    QString number;
    for (const QChar c : phone) {
        if (c == u'+' || (c >= u'0' && c <= u'9'))
            number.append(c);
    }
    QUrl url;
    url.setScheme(u"tel"_s);
    url.setPath(number);
    return url;
}

// ---- OrderMap

OrderMap::OrderMap(
    AppContext &context, double latitude, double longitude, const QString &address, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _latitude(latitude)
    , _longitude(longitude)
    , _address(address)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void OrderMap::setZoom(int zoom)
{
    if (zoom == _zoom)
        return;
    _zoom = zoom;
    request();
}

void OrderMap::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    request();
}

void OrderMap::request()
{
    // Without an area there is no picture to ask for; resizeEvent comes back here once the widget
    // has a size.
    if (width() <= 0 || height() <= 0)
        return;
    const StaticMapRequest asked
        = StaticMapRequest::make(_latitude, _longitude, _address, width(), height(), _zoom);
    // An equal request is dropped before the generation moves, so an answer still on its way stays
    // valid.
    if (_last && *_last == asked)
        return;
    _last = asked;
    const int generation = ++_generation;
    QPointer<OrderMap> self(this);
    // The lambda captures nothing and takes its data as parameters, which are kept in the
    // coroutine frame; captures would be gone with the temporary lambda after the first
    // suspension. The maps pointer is used only before the first co_await, and self tells
    // afterwards whether the widget still exists.
    fireAndForget(
        [](QPointer<OrderMap> self, MapImageService *maps, StaticMapRequest asked,
            int generation) -> QCoro::Task<> {
            QImage picture;
            try {
                auto fetching = maps->fetchMap(asked);
                const QByteArray bytes = co_await std::move(fetching);
                // Never larger than the area it fills, at twice the pixels.
                auto decoding = PictureDecode::fromData(bytes, QSize(asked.width, asked.height) * 2);
                picture = co_await std::move(decoding);
            } catch (const std::exception &) {
                // A map that cannot be fetched leaves the area blank.
            }
            // A newer request has raised the counter, so a late answer to an older one is dropped:
            // with requests 1 and 2 out, only the answer to 2 is kept, in whatever order they
            // arrive. Until then the previous picture stays, stretched to the current area.
            if (!self || self->_generation != generation)
                co_return;
            self->_picture = picture.isNull() ? QPixmap() : QPixmap::fromImage(picture);
            self->update();
        }(self, &_context.mapImages(), asked, generation),
        u"OrderMap fetch"_s);
}

void OrderMap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xE8, 0xE8, 0xE8));
    if (!_picture.isNull())
        painter.drawPixmap(rect(), _picture);
}

// ---- OrderMapScale

OrderMapScale::OrderMapScale(std::function<void()> zoomIn, std::function<void()> zoomOut, QWidget *parent)
    : QWidget(parent)
{
    const auto round = [this](const QString &sign, std::function<void()> action) {
        auto *button = new QToolButton(this);
        button->setText(sign);
        button->setFont(Theme::font(26, QFont::Bold));
        button->setFixedSize(48, 48);
        button->setStyleSheet(
            u"QToolButton { background: #DC3324; color: white; border: none; border-radius: 24px; }"_s);
        // setZoom casts each button's effect to this type without a check, so both buttons must be
        // made by this helper.
        button->setGraphicsEffect(new QGraphicsOpacityEffect(button));
        connect(button, &QToolButton::clicked, this, [action] { action(); });
        return button;
    };
    _minus = round(u"\u2212"_s, std::move(zoomOut));
    _plus = round(u"+"_s, std::move(zoomIn));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(_minus);
    row->addWidget(_plus);
    // The same starting value as OrderMap's _zoom; the two must agree, as neither class tells the
    // other.
    setZoom(16);
}

void OrderMapScale::setZoom(int zoom)
{
    const auto mark = [](QAbstractButton *button, bool can) {
        button->setEnabled(can);
        static_cast<QGraphicsOpacityEffect *>(button->graphicsEffect())->setOpacity(can ? 1.0 : 0.6);
    };
    mark(_minus, zoom > kMinZoom);
    mark(_plus, zoom < kMaxZoom);
}

// ---- OrderMapBtn

OrderMapBtn::OrderMapBtn(AppContext &context, std::optional<double> latitude, std::optional<double> longitude,
    std::optional<QString> address, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _latitude(latitude)
    , _longitude(longitude)
    , _address(address.value_or(QString()))
{
    // The action holds a QPointer, so a call after this widget is gone does nothing. The button is
    // disabled only when a coordinate is absent: with 0 and 0 it works, and open() then searches
    // for the address.
    QPointer<OrderMapBtn> self(this);
    _button = new CourierButton({.action =
                                     [self] {
                                         if (self)
                                             self->open();
                                     },
        .style = CourierBtnStyle::main,
        .fontSize = 15,
        .icon = u"directions"_s,
        .radius = kContactRadius,
        .borderWidth = kContactBorder,
        .disabled = !latitude || !longitude,
        .flat = true,
        .smallestFontSize = kContactSmallestFont});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_button);
    followLanguage(this, [this] { _button->setText(tr("Get way")); });
}

void OrderMapBtn::open()
{
    if (_context.urlLauncher().openUrl(createUri(_latitude, _longitude, _address)))
        return;
    SnackBar::open(
        this, unableText() + shortest(_latitude.value_or(0)) + u", "_s + shortest(_longitude.value_or(0)));
}

// ---- OrderPhoneBtn

OrderPhoneBtn::OrderPhoneBtn(AppContext &context, std::optional<QString> phone, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _phone(std::move(phone))
{
    QPointer<OrderPhoneBtn> self(this);
    _button = new CourierButton({.text = _phone.value_or(QString()),
        .action =
            [self] {
                if (self)
                    self->call();
            },
        .style = CourierBtnStyle::redOutlined,
        .fontSize = 15,
        .icon = u"phone"_s,
        .radius = kContactRadius,
        .borderWidth = kContactBorder,
        .disabled = !_phone,
        .flat = true,
        .sidePadding = 10,
        .smallestFontSize = kContactSmallestFont});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_button);
}

void OrderPhoneBtn::call()
{
    if (_context.urlLauncher().openUrl(telUri(_phone.value_or(QString()))))
        return;
    // The message shows the phone as it was given, not the stripped number that went into the
    // link.
    SnackBar::open(this, unableText() + _phone.value_or(QString()));
}

} // namespace quelby
