/*
 * Shows a menu entry's picture, or its initials, full name or an icon when there is none to show.
 * resolve() chooses the state in _shown, and paintEvent() draws purely from that state. A named
 * picture is sought in the pixmap cache, then on disk, then from the server, the last two in
 * coroutines that finish after resolve() has returned. While the application directory is unknown
 * the state is waiting, and the provider's change signal runs resolve() again. The settled signal
 * marks the end of a disk read or a fetch.
 */
#include "screens/menu/menu_item_image.h"

#include "helpers/async.h"
#include "network/menu_picture_fetch.h"
#include "providers/restaurant_provider.h"
#include "widget/assets.h"
#include "widget/picture_decode.h"
#include "widget/theme.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QTextLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
constexpr qreal kRadius = 10;
constexpr int kFadeMs = 300;
const QColor kInitialsGrey {0xAD, 0xAD, 0xAD};

// Whether the text fits `lines` lines of the box at this font, broken only
// between words.
bool fits(const QString &text, const QFont &font, QSizeF box, int lines)
{
    // Lays the text out line by line only to measure it; nothing is painted.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setAlignment(Qt::AlignHCenter);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    qreal height = 0;
    bool fitsWidth = true;
    for (;;) {
        // An invalid line means the text is used up, which ends the loop.
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        // Word wrapping never splits a word, so a long one sticks out of its line. The half pixel
        // of slack absorbs rounding.
        if (line.naturalTextWidth() > box.width() + 0.5)
            fitsWidth = false; // a word longer than the line
        height += line.height();
        ++count;
    }
    layout.endLayout();
    return fitsWidth && count <= lines && height <= box.height();
}
} // namespace

MenuItemImage::MenuItemImage(RestaurantProvider *restaurant, Options options, QWidget *parent)
    : QWidget(parent)
    , _restaurant(restaurant)
    , _options(std::move(options))
{
    // Mouse events pass through to the widget beneath, so the picture doesn't swallow taps.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (_restaurant && !_options.filePdf.isEmpty()) {
        // The directory becomes known once; until then the waiting picture.
        connect(_restaurant, &RestaurantProvider::changed, this, [this] {
            // Later changes of the provider are ignored once the state has moved on, so a picture
            // already shown or loading isn't started again.
            if (_shown == Shown::waiting) {
                resolve();
                update();
            }
        });
    }
    resolve();
}

// Takes the first letter of each word, three at most: "Hot dog with cheese" gives "HDW". A single
// word gives its first two letters, "Cola" becoming "CO", and a blank name gives an empty text.
QString MenuItemImage::initials(const QString &name)
{
    const QStringList parts = name.toUpper().split(u' ', Qt::SkipEmptyParts);
    QStringList words;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            words.append(part.trimmed());
    }
    QString taken;
    if (words.size() >= 2) {
        for (const QString &word : std::as_const(words))
            taken += word.front();
    } else if (words.size() == 1) {
        taken = words.front().size() == 1 ? words.front() : words.front().left(2);
    }
    return taken.left(3);
}

// Tries sizes from 16 down to 10 pixels and takes the first at which the name fits in three lines.
// 10 is also the answer when nothing fits, so the result alone doesn't prove a fit.
int MenuItemImage::fullNameSize(const QString &text, QSizeF box)
{
    for (int size = 16; size >= 10; --size) {
        if (fits(text, Theme::font(size, QFont::Medium), box, 3))
            return size;
    }
    return 10;
}

QString MenuItemImage::shownText() const
{
    if (_shown == Shown::initials)
        return initials(_options.name);
    if (_shown == Shown::fullName)
        return _options.name;
    return {};
}

// Initials are grey on a white card and white on others; a full name is black on white, so both
// stay readable.
QColor MenuItemImage::textColor() const
{
    const bool white = _options.color == u"white";
    if (_shown == Shown::initials)
        return white ? kInitialsGrey : QColor(Qt::white);
    return white ? QColor(Qt::black) : QColor(Qt::white);
}

void MenuItemImage::resolve()
{
    // Without a picture file the choice depends on the name alone and needs no restaurant.
    if (_options.filePdf.isEmpty()) {
        if (_options.name.trimmed().isEmpty())
            _shown = Shown::icon;
        else
            _shown = _options.fullName ? Shown::fullName : Shown::initials;
        return;
    }
    // A load under way or a fetched picture is left alone; resolving again would start a second
    // load.
    if (_shown == Shown::loading || _shown == Shown::fetched)
        return;
    const QString name = MenuPictureFetch::cachedName(_options.filePdf);
    if (!_restaurant || !_restaurant->appDir()) {
        _shown = Shown::waiting;
        return;
    }
    const std::optional<QString> path = _restaurant->appFile(name);
    if (!path || _options.filePdf.contains(u'/') || _options.filePdf.contains(u'\\')) {
        // A name that is not a plain base name is never looked up or asked for.
        _shown = Shown::icon;
        return;
    }
    QPixmap picture;
    // The file's path is the cache key, the same one readCopy() inserts under, so another widget
    // with this picture can skip the disk.
    if (QPixmapCache::find(*path, &picture) && !picture.isNull()) {
        _picture = picture;
        _shown = Shown::cached;
        return;
    }
    // Set before either task starts, so that a task's result replaces this state and isn't
    // overwritten by it.
    _shown = Shown::loading;
    if (!QFileInfo(*path).isFile()) {
        fetch();
        return;
    }
    // The copy on disk came from the server too: it is decoded off the GUI
    // thread, within the bound, like a fetched one.
    _fetchStarted = true;
    fireAndForget(readCopy(QPointer<MenuItemImage>(this), *path), u"MenuItemImage read"_s);
}

// Works through a guarded pointer because the widget may be destroyed while the decoding runs;
// self is checked after the wait, before any member is touched. The path is taken by value so that
// it outlives the caller's variable.
QCoro::Task<> MenuItemImage::readCopy(QPointer<MenuItemImage> self, QString path)
{
    auto decoding = PictureDecode::fromFile(path, kLargestShown);
    const QImage image = co_await std::move(decoding);
    if (!self)
        co_return;
    if (image.isNull()) {
        // Unreadable or too large: the server's copy instead.
        self->_fetchStarted = false;
        self->fetch();
        co_return;
    }
    const QPixmap picture = QPixmap::fromImage(image);
    QPixmapCache::insert(path, picture);
    self->_picture = picture;
    self->_shown = Shown::cached;
    self->update();
    emit self->settled();
}

void MenuItemImage::fetch()
{
    // At most one load runs at a time, whether from disk or from the server.
    if (_fetchStarted)
        return;
    _fetchStarted = true;
    fireAndForget(fetchInto(QPointer<MenuItemImage>(this), _options.menuId, _options.filePdf),
        u"MenuItemImage fetch"_s);
}

// Fetches and decodes the picture, then hands it over if the widget still exists. A failure at
// either step leaves the image null, which showFetched() turns into the icon.
QCoro::Task<> MenuItemImage::fetchInto(QPointer<MenuItemImage> self, QString menuId, QString fileName)
{
    QImage image;
    try {
        auto fetching = MenuPictureFetch::fetch(std::move(menuId), std::move(fileName));
        const QByteArray bytes = co_await std::move(fetching);
        auto decoding = PictureDecode::fromData(bytes, kLargestShown);
        image = co_await std::move(decoding);
    } catch (const std::exception &) {
        // Shown as the generic icon; nothing is logged or retried.
    }
    if (!self)
        co_return;
    self->showFetched(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void MenuItemImage::showFetched(const QPixmap &picture)
{
    if (picture.isNull()) {
        _shown = Shown::icon;
        update();
        emit settled();
        return;
    }
    _picture = picture;
    _shown = Shown::fetched;
    _fade = 0;
    // Drives _fade from 0 to 1, repainting at each step; the animation deletes itself when it
    // stops.
    _fadeIn = new QVariantAnimation(this);
    _fadeIn->setStartValue(0.0);
    _fadeIn->setEndValue(1.0);
    _fadeIn->setDuration(kFadeMs);
    connect(_fadeIn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _fade = value.toReal();
        update();
    });
    _fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    update();
    emit settled();
}

void MenuItemImage::drawPixmap(QPainter &painter, const QPixmap &pixmap, qreal opacity)
{
    const QRectF box = rect();
    QPainterPath clip;
    clip.addRoundedRect(box, kRadius, kRadius);
    painter.save();
    painter.setClipPath(clip);
    painter.setOpacity(opacity);
    // Covers the box, cut to its shape, keeping the picture's proportions.
    const QSizeF scaled = QSizeF(pixmap.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    // Centres the scaled picture, so the overhang is cut equally on both sides: 200 by 100 in a
    // box of 100 by 100 keeps its size and starts at x = -50.
    const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
        scaled.width(), scaled.height());
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    painter.restore();
}

// The part of the widget between the top and bottom insets; icons and texts are centred in it,
// whereas pictures fill the whole widget.
QRectF MenuItemImage::freeArea() const
{
    return QRectF(rect()).adjusted(0, _options.topInset, 0, -_options.bottomInset);
}

QFont MenuItemImage::initialsFont(const QString &text) const
{
    const QRectF area = freeArea();
    QFont font = Theme::font(qMax(1, int(area.height() * 0.6)), QFont::Bold);
    // As large as 60 % of the box's height allows, and never wider than it.
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(text);
    // Shrinks in proportion to the excess width. In an area of 100 by 100 the font starts at 60
    // pixels; a text 120 wide brings it to 60 * 90 / 120 = 45.
    if (width > area.width() * 0.9 && width > 0)
        font.setPixelSize(qMax(1, int(font.pixelSize() * area.width() * 0.9 / width)));
    const QFontMetricsF fitted(font);
    // A font's line height can exceed its pixel size, so the height is checked separately after
    // the width.
    if (fitted.height() > area.height() && fitted.height() > 0)
        font.setPixelSize(qMax(1, int(font.pixelSize() * area.height() / fitted.height())));
    return font;
}

// Uses the same font and centring as the painting, so it gives the place where the initials are
// drawn, and an empty rectangle in other states.
QRectF MenuItemImage::initialsRect() const
{
    if (_shown != Shown::initials)
        return {};
    const QString text = initials(_options.name);
    const QFontMetricsF metrics(initialsFont(text));
    const QRectF area = freeArea();
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
        size.height());
}

void MenuItemImage::drawIcon(QPainter &painter, const QString &name)
{
    const QRectF area = freeArea();
    // The icon takes 40 % of the shorter side, 80 by 50 giving 20 pixels, and at least 1 so that a
    // tiny area still asks for a valid size.
    const int side = qMax(1, int(qMin(area.width(), area.height()) * 0.4));
    const QPixmap icon = Assets::pixmap(name, QSize(side, side), devicePixelRatioF());
    const QSizeF size = icon.deviceIndependentSize();
    painter.drawPixmap(
        QPointF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2), icon);
}

void MenuItemImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (_shown) {
    case Shown::waiting:
        drawIcon(painter, u"wait"_s);
        return;
    case Shown::loading:
        drawIcon(painter, u"wait"_s);
        return;
    case Shown::cached:
        drawPixmap(painter, _picture, 1.0);
        return;
    case Shown::fetched:
        // The waiting icon stays beneath the picture until the fade is complete, so the card isn't
        // blank meanwhile.
        if (_fade < 1.0)
            drawIcon(painter, u"wait"_s);
        drawPixmap(painter, _picture, _fade);
        return;
    case Shown::icon:
        drawIcon(painter, u"picture"_s);
        return;
    case Shown::fullName: {
        const QRectF area = freeArea();
        // The name is measured and drawn in the same box, 90 % of the free area, so the size found
        // by fullNameSize() holds for the drawing.
        const QSizeF box(area.width() * 0.9, area.height() * 0.9);
        const QRectF target(area.center().x() - box.width() / 2, area.center().y() - box.height() / 2,
            box.width(), box.height());
        painter.setFont(Theme::font(fullNameSize(_options.name, box), QFont::Medium));
        painter.setPen(textColor());
        painter.drawText(target, Qt::AlignCenter | Qt::TextWordWrap, _options.name);
        return;
    }
    case Shown::initials: {
        const QString text = initials(_options.name);
        painter.setFont(initialsFont(text));
        painter.setPen(textColor());
        painter.drawText(freeArea(), Qt::AlignCenter, text);
        return;
    }
    }
}

} // namespace quelby
