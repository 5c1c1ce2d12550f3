#pragma once

#include <QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace quelby {

class RestaurantProvider;

// The picture of one menu entry, filling the box its caller gives it:
// the cached picture "360_360_" + file name from the application directory
// (the waiting picture while that directory is not known), else the picture
// fetched from the server's direct host and faded in, else the generic
// picture icon; without a picture, the entry's full name (sized between 10
// and 16 pixels to fit three lines) or its initials. It keeps nothing of its
// own and redraws when the directory becomes known.
class MenuItemImage : public QWidget
{
    Q_OBJECT
public:
    // What the box shows now.
    enum class Shown { waiting, cached, loading, fetched, icon, fullName, initials };

    struct Options
    {
        QString menuId {};
        QString filePdf {};
        QString name {};
        QString color {};
        bool fullName = false;
        int bottomInset = 0; // the height of a bar the caller lays over the bottom
        int topInset = 0; // the height of what the caller draws over the top
    };

    MenuItemImage(RestaurantProvider *restaurant, Options options, QWidget *parent = nullptr);

    // Upper-cased, at most three characters: the first letter of each word,
    // or the first two of a single word ("grilled chicken salad wrap" GCS,
    // "pizza" PI, "tea x" TX).
    static QString initials(const QString &name);
    // The pixel size between 10 and 16 at which the text fits three lines
    // (broken between words) in the given box; 10 when none fits.
    static int fullNameSize(const QString &text, QSizeF box);

    Shown shown() const { return _shown; }
    // The height of the bar the caller lays over the bottom now.
    void setBottomInset(int inset)
    {
        if (inset == _options.bottomInset)
            return;
        _options.bottomInset = inset;
        update();
    }
    // The height of what the caller draws over the top now: the text and
    // the icon keep below it.
    void setTopInset(int inset)
    {
        if (inset == _options.topInset)
            return;
        _options.topInset = inset;
        update();
    }
    const Options &options() const { return _options; }
    // Where the initials are drawn now, in the box's coordinates; empty when
    // the box shows no initials.
    QRectF initialsRect() const;
    // The text drawn: the initials or the full name; empty for a picture.
    QString shownText() const;
    QColor textColor() const;
    QFont initialsFont(const QString &text) const;

    // The most a box shows of a picture: the server's 360 x 360 form at
    // twice the pixels, for sharp screens. A larger one is decoded down.
    static constexpr QSize kLargestShown {720, 720};

signals:
    // Reading the copy on disk or a fetch from the server has ended, with a
    // picture or without.
    void settled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void resolve();
    void fetch();
    static QCoro::Task<> readCopy(QPointer<MenuItemImage> self, QString path);
    static QCoro::Task<> fetchInto(QPointer<MenuItemImage> self, QString menuId, QString fileName);
    void showFetched(const QPixmap &picture);
    void drawPixmap(QPainter &painter, const QPixmap &pixmap, qreal opacity);
    void drawIcon(QPainter &painter, const QString &name);
    // The part of the box left free by the caller's top and bottom layers.
    QRectF freeArea() const;

    QPointer<RestaurantProvider> _restaurant;
    Options _options;
    Shown _shown = Shown::icon;
    QPixmap _picture;
    bool _fetchStarted = false;
    qreal _fade = 1.0;
    QVariantAnimation *_fadeIn = nullptr;
};

} // namespace quelby
