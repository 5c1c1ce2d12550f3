#pragma once

#include "models/helpers/record.h"
#include "models/pos_order_item.h"
#include "models/pos_tax_data.h"

namespace quelby {

// One entry of the menu tree: a top-level category (parent is the zero UUID),
// a product under it, or an option of a product.
struct PosMenu : PosRecord<PosMenu>
{
    QString id;
    QString restaurantId;
    QString parentId;
    QString plu;
    qint64 num = 0;
    QString name;
    QString description;
    QString nameEs;
    QString descriptionEs;
    QString nameFr;
    QString descriptionFr;
    QString nameEu;
    QString descriptionEu;
    QString nameIt;
    QString descriptionIt;
    QString namePt;
    QString descriptionPt;
    qint64 productType = 0;
    double price = 0; // for an entry sold by weight, the price of 100 grams
    bool disabled = false;
    bool delivery = false;
    QStringList allergens;
    bool excludeLoyalty = false;
    bool withOption = false;
    QString optionName;
    QString optionNameEs;
    QString optionNameFr;
    QString optionNameEu;
    QString optionNameIt;
    QString optionNamePt;
    bool isOption = false;
    QString color;
    QString filePdf;
    bool isPdf = false;
    qint64 additionsLimit = 0;
    bool isProduct = false;
    QString taxId;
    QList<PosTaxData> taxData;
    qint64 stationId = 0;
    qint64 filterId = 0;
    qint64 dictionaryCategoryId = 0;
    bool multicomponent = false;
    bool isWeight = false;
    bool isCustomPrice = false;

    // The name in the language `lang`, falling back to the default name.
    QString getName(const QString &lang) const;

    // The price as a menu tile shows it: no decimals for a whole price,
    // otherwise two decimals less one trailing zero (12.5, 12.25).
    QString truncatePrice() const;

    // What a new order line made from this product (and `option`, when given)
    // holds; see generateItem.
    struct NewLine
    {
        QString menuId;
        QString menuSubId;
        QString menuParentId;
        QString name;
        double price = 0;
        qint64 weight = 0;
        QList<PosTaxData> taxData;
        bool operator==(const NewLine &) const = default;
    };
    NewLine newLine(const PosMenu *option = nullptr, qint64 weight = 0, double customPrice = 0) const;

    // A new order line for this product: quantity 1, split 1, everything else
    // at the line's defaults (no local id, no order). The caller completes it.
    // `weight` is in grams and counts only for a product sold by weight;
    // `customPrice` replaces the price of a custom-priced product or option.
    template <class Line = PosOrderItem>
    Line generateItem(const PosMenu *option = nullptr, qint64 weight = 0, double customPrice = 0) const
    {
        NewLine values = newLine(option, weight, customPrice);
        Line line {};
        line.menuId = std::move(values.menuId);
        line.name = std::move(values.name);
        line.price = values.price;
        line.quantity = 1;
        line.split = 1;
        line.menuParentId = std::move(values.menuParentId);
        line.menuSubId = std::move(values.menuSubId);
        line.weight = values.weight;
        line.taxData = std::move(values.taxData);
        return line;
    }

    static const Fields<PosMenu> &fields();
    bool operator==(const PosMenu &) const = default;
};

} // namespace quelby
