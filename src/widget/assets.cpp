#include "assets.h"

#include "helpers/log_helper.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

// The pictures live in a static library: register them explicitly, since a
// program that links the library would otherwise drop their initialiser.
static void registerAssets()
{
    Q_INIT_RESOURCE(assets);
}

namespace quelby {

void Assets::ensureRegistered()
{
    static const bool registered = [] {
        registerAssets();
        return true;
    }();
    Q_UNUSED(registered)
}

QString Assets::path(const QString &name)
{
    ensureRegistered();
    return u":/assets/"_s + name + u".svg"_s;
}

bool Assets::exists(const QString &name)
{
    return QFile::exists(path(name));
}

QPixmap Assets::pixmap(const QString &name, QSize size, qreal devicePixelRatio, const QColor &tint)
{
    // Screens draw the same few pictures over and over (a tick box on every
    // row, the icons of every bar): each is read and drawn from its file once
    // and then taken from the pixmap cache.
    const QString key = u"quelby-asset|"_s + name + u'|' + QString::number(size.width()) + u'x'
        + QString::number(size.height()) + u'@' + QString::number(devicePixelRatio) + u'|'
        + (tint.isValid() ? QString::number(tint.rgba(), 16) : QString());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // Drawn by the SVG renderer itself rather than through the image
    // plug-ins: the first picture of a start would otherwise look through
    // every image plug-in installed before it could draw.
    QSvgRenderer renderer(path(name));
    if (!renderer.isValid()) {
        loge(u"Assets: cannot read "_s + name);
        return {};
    }
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        loge(u"Assets: no room to draw "_s + name);
        return {};
    }
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(image.rect()));
    }
    if (tint.isValid()) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    QPixmap drawn = QPixmap::fromImage(image);
    QPixmapCache::insert(key, drawn);
    return drawn;
}

QIcon Assets::icon(const QString &name, QSize size, const QColor &tint)
{
    QIcon icon;
    icon.addPixmap(pixmap(name, size, 1.0, tint));
    icon.addPixmap(pixmap(name, size, 2.0, tint));
    return icon;
}

} // namespace quelby
