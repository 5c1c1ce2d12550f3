/*
 * Describes a menu entry's fields, picks its name and price text for display, and works out the
 * values of a new order line. newLine holds the pricing rules, and the generateItem template in
 * the header copies its result into whichever line type the caller wants, adding quantity and
 * split. A change to pricing or naming therefore belongs in newLine.
 */
#include "models/pos_menu.h"

#include "models/helpers/localized_name.h"
#include "models/helpers/round_double.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby {

const Fields<PosMenu> &PosMenu::fields()
{
    using M = PosMenu;
    static const Fields<PosMenu> f {
        text("id", &M::id).required(),
        text("restaurant_id", &M::restaurantId).required(),
        text("parent_id", &M::parentId).required(),
        text("plu", &M::plu).required(),
        integer("num", &M::num).required(),
        text("name", &M::name).required(),
        text("description", &M::description).required(),
        text("name_es", &M::nameEs).required(),
        text("description_es", &M::descriptionEs).required(),
        text("name_fr", &M::nameFr).required(),
        text("description_fr", &M::descriptionFr).required(),
        text("name_eu", &M::nameEu).required(),
        text("description_eu", &M::descriptionEu).required(),
        text("name_it", &M::nameIt),
        text("description_it", &M::descriptionIt),
        text("name_pt", &M::namePt),
        text("description_pt", &M::descriptionPt),
        integer("product_type", &M::productType).required(),
        real("price", &M::price).required(),
        flag("disabled", &M::disabled),
        flag("delivery", &M::delivery),
        textList("allergens", &M::allergens),
        flag("exclude_loyalty", &M::excludeLoyalty),
        flag("with_option", &M::withOption),
        text("option_name", &M::optionName).required(),
        text("option_name_es", &M::optionNameEs).required(),
        text("option_name_fr", &M::optionNameFr).required(),
        text("option_name_eu", &M::optionNameEu).required(),
        text("option_name_it", &M::optionNameIt),
        text("option_name_pt", &M::optionNamePt),
        flag("is_option", &M::isOption),
        text("color", &M::color).required(),
        text("file_pdf", &M::filePdf).required(),
        flag("is_pdf", &M::isPdf),
        integer("additions_limit", &M::additionsLimit).required(),
        flag("is_product", &M::isProduct),
        text("tax_id", &M::taxId).required(),
        list("tax_data", &M::taxData),
        integer("station_id", &M::stationId).required(),
        integer("filter_id", &M::filterId).required(),
        integer("dictionary_category_id", &M::dictionaryCategoryId),
        flag("multicomponent", &M::multicomponent),
        flag("is_weight", &M::isWeight),
        flag("is_custom_price", &M::isCustomPrice),
    };
    return f;
}

// The names carry no language tag, so their position is what tells them apart: default, es, fr,
// eu, it, pt. PosMenuFilter::getName passes the same order.
QString PosMenu::getName(const QString &lang) const
{
    return localizedName(lang, {name, nameEs, nameFr, nameEu, nameIt, namePt});
}

QString PosMenu::truncatePrice() const
{
    if (price == std::trunc(price))
        return QString::number(price, 'f', 0);
    // Whole prices have already returned, so 12.5 becomes "12.50" and loses its last zero, while
    // 12.25 is kept as it is.
    QString text = QString::number(price, 'f', 2);
    if (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

// The line is first filled from the product alone; an option then replaces the price and tax data
// instead of adding to them. The one customPrice serves whichever of the two is marked as
// custom-priced.
PosMenu::NewLine PosMenu::newLine(const PosMenu *option, qint64 weight, double customPrice) const
{
    NewLine line;
    line.menuId = id;
    line.menuParentId = parentId;
    line.name = name;
    line.price = isCustomPrice ? customPrice : price;
    // The price is per 100 grams: 12.00 at 250 grams gives 12.00 * 250 / 100 = 30.00. For other
    // products the weight argument is ignored and line.weight stays 0.
    if (isWeight) {
        line.price = roundDouble(line.price * double(weight) / 100.0);
        line.weight = weight;
    }
    line.taxData = taxData;
    if (!option)
        return line;

    double optionPrice = option->isCustomPrice ? customPrice : option->price;
    line.menuSubId = option->id;
    // A component of a multi-component product is joined by the marker that
    // every display splits at.
    line.name = multicomponent ? name + u"[nbsp]"_s + option->name : name + u' ' + option->name;
    // The product's isWeight decides here, not the option's, so an option of a weighed product is
    // also priced per 100 grams.
    if (isWeight)
        optionPrice = roundDouble(optionPrice * double(weight) / 100.0);
    line.price = optionPrice;
    line.taxData = option->taxData;
    return line;
}

} // namespace quelby
