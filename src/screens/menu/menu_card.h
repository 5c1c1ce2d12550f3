#pragma once

#include "models/pos_menu.h"
#include "screens/menu/menu_quantities.h"

#include <QAbstractButton>

#include <functional>

class QToolButton;

namespace quelby {

class MenuItemImage;
class RestaurantProvider;

// One entry of the menu grid: a card in the entry's colour with its
// picture and, along the bottom, a bar with its name, its price (when
// prices are shown, for a product without options) and a "more" mark (for
// a category or a product with options). On the stand-alone page an entry
// the order holds is covered in grey showing the ordered quantity, and a
// product with open units has a minus at the top right. Tapping the card
// calls the tap action; the minus calls the minus action.
class MenuCard : public QAbstractButton
{
    Q_OBJECT
public:
    struct Options
    {
        PosMenu entry {};
        bool embedded = false;
        bool isCategory = false; // the menu holds entries under it
        std::function<void(const PosMenu &)> onTap {};
        std::function<void(const PosMenu &)> onMinus {};
    };

    MenuCard(RestaurantProvider *restaurant, Options options, QWidget *parent = nullptr);

    const PosMenu &entry() const { return _options.entry; }
    // The order's quantities of this entry; repaints only when they change.
    void setQuantity(MenuQuantity quantity);
    MenuQuantity quantity() const { return _quantity; }
    // Whether the wide window's name size and shape apply.
    void setWide(bool wide);

    bool isTopLevel() const;
    bool showsOrdered() const;
    bool showsMinus() const;
    // The texts of the bottom bar; empty when not shown.
    QString nameText() const;
    QString priceText() const;
    bool showsMore() const;
    QColor cardColor() const;
    // The minus; null on a card that never shows it (a category, a product
    // with options, any card beside the cart).
    QToolButton *minusButton() const { return _minus; }
    MenuItemImage *image() const { return _image; }
    int nameSize() const;
    // Whether the bar shows the whole name, in the lines it gives it.
    bool showsWholeName() const;
    // The pixel size the name is drawn at: nameSize, or smaller for a name
    // too long for the bar at that size.
    int shownNameSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Layer;
    bool fullNameFlag() const;
    bool canShowMinus() const;
    void makeMinus();

    RestaurantProvider *_restaurant;
    Options _options;
    MenuQuantity _quantity;
    bool _wide = true;
    MenuItemImage *_image;
    QWidget *_layer;
    QToolButton *_minus = nullptr;
};

} // namespace quelby
