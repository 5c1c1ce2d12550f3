#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace quelby {

// The pictures compiled into the application. A name is the picture's base
// name, such as "arrow" or "orders_light".
class Assets
{
public:
    // Makes the pictures reachable under ":/assets/"; done on first use.
    static void ensureRegistered();
    static QString path(const QString &name);
    static bool exists(const QString &name);
    // The picture drawn at the given logical size for the device pixel ratio,
    // optionally tinted in one colour (its shape kept, its colours replaced).
    static QPixmap pixmap(
        const QString &name, QSize size, qreal devicePixelRatio = 1.0, const QColor &tint = QColor());
    static QIcon icon(const QString &name, QSize size, const QColor &tint = QColor());
};

} // namespace quelby
