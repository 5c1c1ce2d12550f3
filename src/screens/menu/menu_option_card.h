#pragma once

#include "models/pos_menu.h"

#include <QAbstractButton>

#include <functional>

namespace quelby {

class MenuItemImage;
class RestaurantProvider;

// One option or extra of a product in the modifier chooser: a card in the
// product's colour (grey #B9BEBD for an unknown colour name) with the
// entry's picture and, in a bar along the bottom, its name (and its price
// when prices are shown). A chosen option, and a chosen extra under a limit
// of 1, get a dark teal border; an extra with units under any other limit is
// covered in lilac showing its count (or its weight in grams) with a minus
// at the top right. A component the form still needs is framed in red.
// Without an add action the card cannot be tapped;
// without a remove action its minus does nothing.
class MenuOptionCard : public QAbstractButton
{
    Q_OBJECT
public:
    struct Options
    {
        PosMenu entry {};
        qint64 count = 0;
        qint64 weight = 0;
        double price = 0;
        qint64 limit = 0;
        QString color {};
        std::function<void()> onAdd {};
        std::function<void()> onRemove {};
    };

    MenuOptionCard(RestaurantProvider *restaurant, Options options, QWidget *parent = nullptr);

    // Refreshes what changes with the line, in place.
    void setState(qint64 count, qint64 weight, double price, std::function<void()> onAdd,
        std::function<void()> onRemove);
    const Options &options() const { return _options; }
    bool bordered() const;
    // A component still to be filled in: a red border over any other.
    void setMarked(bool marked);
    bool marked() const { return _marked; }
    bool layered() const;
    // The figure on the lilac layer ("2", "250g"); empty without one.
    QString layerText() const;
    // The price line under the name; empty when prices are not shown.
    QString priceText() const;
    // The font of the layer's figure and where it is drawn, above the
    // picture's initials; an empty rectangle without a layer.
    QFont layerFont() const;
    QRectF layerTextRect() const;
    // The height of the name bar along the bottom.
    int barHeight() const;
    QAbstractButton *minusButton() const { return _minus; }
    MenuItemImage *image() const { return _image; }
    QColor cardColor() const;

    // The shortest decimal text with at least one decimal (10 gives "10.0").
    static QString shortPrice(double price);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Layer;
    void place();
    void fitImage();

    RestaurantProvider *_restaurant;
    Options _options;
    MenuItemImage *_image;
    QWidget *_layer;
    QAbstractButton *_minus;
    bool _marked = false;
};

} // namespace quelby
