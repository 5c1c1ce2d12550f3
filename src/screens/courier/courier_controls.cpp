/*
 * Builds the small display widgets of the courier orders and turns stored codes into enum values.
 * The order widgets settle their text and colour once, in the constructor, from the values passed
 * in. The restaurant's name row instead follows its provider and redraws on each change. Its logo
 * is looked for on disk first and then asked of the server, with _logo and _fetchedFor recording
 * how far that got and for which picture, so repeated changes do not repeat the work.
 */
#include "screens/courier/courier_controls.h"

#include "helpers/async.h"
#include "helpers/plain_file_path.h"
#include "network/http_response.h"
#include "network/network.h"
#include "providers/restaurant_provider.h"
#include "widget/assets.h"
#include "widget/picture_decode.h"
#include "widget/theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// At 60 the decoding bound below comes to 1200 by 120 pixels.
constexpr int kLogoHeight = 60;
// The most of a logo that is decoded: twice the height shown, and room for
// a wide one.
constexpr QSize kLargestLogo {kLogoHeight * 20, kLogoHeight * 2};

QLabel *iconLabel(const QString &icon, const QColor &tint)
{
    auto *label = Theme::plainLabel();
    label->setPixmap(Assets::pixmap(icon, QSize(20, 20), 2.0, tint));
    return label;
}

QWidget *chip(QLabel *icon, QLabel *text)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Adding the labels to the layout makes the box their parent, so they are deleted with it.
    row->addWidget(icon);
    row->addWidget(text);
    return box;
}

} // namespace

std::optional<OrderStatusKitchen> kitchenStatusOf(qint64 code)
{
    // The range is checked before the cast, so a code outside it gives none. The bound is tied to
    // processing: an enum value added after it would be refused until the bound is moved.
    if (code < 0 || code > static_cast<qint64>(OrderStatusKitchen::processing))
        return std::nullopt;
    return static_cast<OrderStatusKitchen>(code);
}

std::optional<PosPaymentMethod> paymentMethodOf(qint64 code)
{
    // Same check as for the kitchen status, with other as the highest code accepted.
    if (code < 0 || code > static_cast<qint64>(PosPaymentMethod::other))
        return std::nullopt;
    return static_cast<PosPaymentMethod>(code);
}

// ---- CourierOrderTime

QString CourierOrderTime::shownTime(const QString &date)
{
    // "2024-05-01 18:42:07" gives "18:42:07" here and "18:42" below. A text without a space is
    // taken whole, and an empty one stays empty.
    const QString last = date.section(u' ', -1);
    return last.split(u':').mid(0, 2).join(u':');
}

CourierOrderTime::CourierOrderTime(std::optional<OrderStatusKitchen> status, const QString &created,
    const QString &deliveryDate, QWidget *parent)
    : QWidget(parent)
{
    bool fromDelivery = false;
    _red = false;
    if (status) {
        // Ready and delivery show the delivery time in red, processed and delivered show it in
        // black. Any other status, or none, keeps the creation time in black.
        switch (*status) {
        case OrderStatusKitchen::ready:
        case OrderStatusKitchen::delivery:
            _red = true;
            fromDelivery = true;
            break;
        case OrderStatusKitchen::processed:
        case OrderStatusKitchen::delivered:
            fromDelivery = true;
            break;
        default:
            break;
        }
    }
    _time = Theme::label(
        shownTime(fromDelivery ? deliveryDate : created), 16, _red ? Theme::courierRed : QColor(Qt::black));
    _time->setFont(Theme::font(16, QFont::Medium));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chip(iconLabel(u"time"_s, _red ? Theme::courierRed : QColor()), _time));
}

QString CourierOrderTime::text() const
{
    return _time->text();
}

// ---- OrderPayment

OrderPayment::OrderPayment(std::optional<PosPaymentMethod> method, double paid, double due, QWidget *parent)
    : QWidget(parent)
    , _icon(method == PosPaymentMethod::cash ? u"cash"_s : u"card"_s)
    , _red(due > 0)
{
    // An amount still due takes precedence over what was paid: paid 10 with 2.5 due shows "2.50"
    // in red, paid 12.5 with nothing due shows "12.50" in black. A missing method is not equal to
    // cash, so it gets the card icon.
    _amount = Theme::label(
        QString::number(_red ? due : paid, 'f', 2), 16, _red ? Theme::courierRed : QColor(Qt::black));
    _amount->setFont(Theme::font(16, QFont::Medium));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chip(iconLabel(_icon, _red ? Theme::courierRed : QColor()), _amount));
}

QString OrderPayment::text() const
{
    return _amount->text();
}

// ---- OrderTitle

OrderTitle::OrderTitle(const QString &code, const QString &number, int fontSize, QWidget *parent)
    : QWidget(parent)
    , _code(Theme::label(u"#"_s + code, fontSize, Theme::courierText))
    , _number(Theme::label(number, 14, Theme::courierText))
{
    _code->setFont(Theme::font(fontSize, QFont::Bold));
    _number->setObjectName(u"orderNumberBox"_s);
    // The selector matches the object name set above; if one changes without the other, the box
    // loses its border and padding.
    _number->setStyleSheet(
        u"#orderNumberBox { border: 1px solid #1F353A; border-radius: 4px; padding: 1px 6px; }"_s);
    _number->setMinimumWidth(24);
    _number->setAlignment(Qt::AlignCenter);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(_code);
    row->addWidget(_number);
    // Takes up the spare width, so the code and the number stay together at the left.
    row->addStretch();
}

QString OrderTitle::codeText() const
{
    return _code->text();
}

QString OrderTitle::numberText() const
{
    return _number->text();
}

// ---- OrderAddress

OrderAddress::OrderAddress(const QString &text, int fontSize, int space, QWidget *parent)
    : QLabel(text, parent)
{
    // Without this, a text that looks like markup would be rendered as rich text by the label.
    setTextFormat(Qt::PlainText);
    setFont(Theme::font(fontSize));
    Theme::setLabelColor(this, Qt::black);
    setWordWrap(true);
    setContentsMargins(0, space, 0, space);
}

// ---- RestaurantName

QString RestaurantName::fallbackPath(const QString &restaurantId, const QString &fileLogo)
{
    // Only a plain file name of the pictures folder is ever asked for, as
    // one encoded path segment.
    if (fileLogo.isEmpty() || !plainFilePath(u"."_s, fileLogo))
        return {};
    return u"/auth/restaurant/"_s + Network::pathSegment(restaurantId) + u"/i/"_s
        + Network::pathSegment(fileLogo);
}

RestaurantName::RestaurantName(RestaurantProvider &restaurant, QWidget *parent)
    : QWidget(parent)
    , _restaurant(restaurant)
    , _name(Theme::label(QString(), 17, Theme::courierText))
    , _address(Theme::label(QString(), 14, Theme::courierGreyText))
    , _picture(Theme::plainLabel())
{
    _name->setFont(Theme::font(17, QFont::Bold));
    _name->setWordWrap(true);
    _address->setWordWrap(true);
    _picture->setFixedHeight(kLogoHeight);
    _picture->setAlignment(Qt::AlignCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(_name);
    texts->addWidget(_address);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->addLayout(texts, 1);
    row->addWidget(_picture, 0, Qt::AlignRight | Qt::AlignVCenter);
    connect(&restaurant, &RestaurantProvider::changed, this, &RestaurantName::redraw);
    // Fills the row from what the provider already holds; the signal covers later changes.
    redraw();
}

QString RestaurantName::nameText() const
{
    return _name->text();
}

QString RestaurantName::addressText() const
{
    return _address->text();
}

// Refreshes the texts on every call, but starts work on the logo only when it is needed. The cases
// are tried in order: no restaurant, no logo name, a picture already dealt with, no application
// folder yet, a file on disk, and last the server.
void RestaurantName::redraw()
{
    const auto &current = _restaurant.restaurant();
    setVisible(current.has_value());
    if (!current) {
        // With none, the check further down does not hold a returning restaurant back, and its
        // logo is looked up again.
        _logo = Logo::none;
        return;
    }
    _name->setText(current->name);
    _address->setText(current->address);
    _picture->setVisible(!current->fileLogo.isEmpty());
    if (current->fileLogo.isEmpty()) {
        _logo = Logo::none;
        return;
    }
    // Shown, refused, or still being read or fetched: not asked for again.
    if (_logo == Logo::fetched || _logo == Logo::missing || _logo == Logo::file || _logo == Logo::waiting) {
        // The key joins the restaurant and the file name, so a change of either one starts a new
        // lookup.
        if (_fetchedFor == current->id + u'/' + current->fileLogo)
            return;
    }
    if (!_restaurant.appDir()) {
        // _fetchedFor is left untouched here: the picture has not been asked for yet, so a later
        // change gets past the check above and tries again.
        _logo = Logo::waiting;
        _picture->setPixmap(Assets::pixmap(u"wait"_s, QSize(kLogoHeight, kLogoHeight), 2.0));
        return;
    }
    const std::optional<QString> file = _restaurant.appFile(current->fileLogo);
    if (!file || !QFileInfo(*file).isFile()) {
        fetchLogo(current->id, current->fileLogo);
        return;
    }
    // The copy on disk came from the server too: decoded off the GUI thread,
    // within the bound; unreadable, the server's is asked for.
    _fetchedFor = current->id + u'/' + current->fileLogo;
    // The key and the waiting state are set before the coroutine starts, so a change arriving
    // during the decoding does not begin a second read.
    _logo = Logo::waiting;
    _picture->setPixmap(Assets::pixmap(u"wait"_s, QSize(kLogoHeight, kLogoHeight), 2.0));
    QPointer<RestaurantName> self(this);
    // The lambda captures nothing and takes its data as parameters. The closure is a temporary
    // that ends with this statement, while the parameters are kept in the coroutine's frame across
    // the await.
    fireAndForget(
        [](QPointer<RestaurantName> self, QString file, QString restaurantId,
            QString fileLogo) -> QCoro::Task<> {
            auto decoding = PictureDecode::fromFile(file, kLargestLogo);
            const QImage logo = co_await std::move(decoding);
            // The widget may be gone, or may have moved on to another picture during the decoding;
            // a late result is then dropped.
            if (!self || self->_fetchedFor != restaurantId + u'/' + fileLogo)
                co_return;
            if (logo.isNull()) {
                self->fetchLogo(restaurantId, fileLogo);
                co_return;
            }
            self->_logo = Logo::file;
            // The conversion waits until here because a QPixmap belongs to the GUI thread, while a
            // QImage can be made off it. Scaling by height keeps the proportions: 300 by 120
            // becomes 150 by 60.
            self->_picture->setPixmap(
                QPixmap::fromImage(logo).scaledToHeight(kLogoHeight, Qt::SmoothTransformation));
        }(self, *file, current->id, current->fileLogo),
        u"RestaurantName logo file"_s);
}

void RestaurantName::fetchLogo(const QString &restaurantId, const QString &fileLogo)
{
    _fetchedFor = restaurantId + u'/' + fileLogo;
    const QString path = fallbackPath(restaurantId, fileLogo);
    // Set before the path is checked, so that the early return leaves a settled state: the
    // placeholder stays and redraw does not ask for the same picture again.
    _logo = Logo::missing;
    _picture->setPixmap(Assets::pixmap(u"picture"_s, QSize(40, 40), 2.0, Theme::grey));
    if (path.isEmpty())
        return;
    _logo = Logo::waiting;
    QPointer<RestaurantName> self(this);
    fireAndForget(
        [](QPointer<RestaurantName> self, QString path) -> QCoro::Task<> {
            QImage logo;
            try {
                auto fetching = Network::rawRequest(path);
                const HttpResponse response = co_await std::move(fetching);
                // Any other status leaves the image null, as do an exception and an unreadable
                // body, so all of them end in the missing state below.
                if (response.statusCode >= 200 && response.statusCode < 300) {
                    auto decoding = PictureDecode::fromData(response.body, kLargestLogo);
                    logo = co_await std::move(decoding);
                }
            } catch (const std::exception &) { }
            if (!self)
                co_return;
            if (logo.isNull()) {
                // The placeholder set before the request stays in view, and the same picture is
                // not requested again on the next change.
                self->_logo = Logo::missing;
                co_return;
            }
            self->_logo = Logo::fetched;
            self->_picture->setPixmap(
                QPixmap::fromImage(logo).scaledToHeight(kLogoHeight, Qt::SmoothTransformation));
        }(self, path),
        u"RestaurantName logo"_s);
}

} // namespace quelby
