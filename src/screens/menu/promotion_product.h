#pragma once

#include "models/pos_menu.h"
#include "models/pos_promotion.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace quelby {

class MenuItemImage;
class RestaurantProvider;

// One bonus product of a promotion in the promotions form: the product's
// picture, covered in grey with the chosen count once one is chosen, and
// along the bottom its name (with the option's) and its price after the
// promotion's discount. A product missing from the menu, or one of several
// components, leaves an empty card. A tap adds one unit.
class PromotionProduct : public QAbstractButton
{
    Q_OBJECT
public:
    PromotionProduct(RestaurantProvider *restaurant, const PosPromotion &promotion, qint64 count,
        const QString &menuId, const QString &menuSubId,
        std::function<void(const QString &, const QString &)> onAdd, QWidget *parent = nullptr);

    void setCount(qint64 count);
    qint64 count() const { return _count; }
    bool isEmptyCard() const { return !_product; }
    // The texts of the bottom bar; empty for an empty card.
    QString nameText() const;
    QString priceText() const;
    // The price of one unit after the promotion's discount.
    double bonusPrice() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Layer;

    RestaurantProvider *_restaurant;
    PosPromotion _promotion;
    qint64 _count;
    std::optional<PosMenu> _product;
    std::optional<PosMenu> _option;
    MenuItemImage *_image = nullptr;
    QWidget *_layer = nullptr;
};

} // namespace quelby
