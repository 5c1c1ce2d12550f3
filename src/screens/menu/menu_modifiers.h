#pragma once

#include "models/pos_menu.h"
#include "models/pos_order_item.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quelby {

class CardGrid;
class MenuOptionCard;
class MenuOptionCategories;
class RestaurantProvider;
class WideWatcher;

// What can be chosen for one product line: the product's options (one of
// which the line carries) and its extras (lines under it), the extras
// optionally narrowed to one modifier category by the category strip. It
// holds no choice itself: it draws the line and extra lines it is given and
// reports taps on a card (add) and on a card's minus (remove) with the line
// key it was given. Used by the modifier form and by the order line editor.
class MenuModifiers : public QWidget
{
    Q_OBJECT
public:
    using Action = std::function<void(const PosMenu &entry, const QString &lineKey)>;

    struct Options
    {
        PosMenu menu {};
        std::optional<PosOrderItem> item {};
        QList<PosOrderItem> additions {};
        QString lineKey {};
        Action onAdd {};
        Action onRemove {};
        bool isDialog = false;
    };

    MenuModifiers(RestaurantProvider *restaurant, Options options, QWidget *parent = nullptr);

    // Redraws the cards for a changed line, in place.
    void setLine(std::optional<PosOrderItem> item, QList<PosOrderItem> additions);
    // Frames in red the option cards of these entries (components to fill).
    void setMarked(const QSet<QString> &entryIds);

    // Whether the line may be changed: no line yet, or a line not printed or
    // sent, not finished in the kitchen and without a promotion.
    static bool isEditable(const std::optional<PosOrderItem> &item);

    std::optional<qint64> selectedCategory() const { return _selected; }
    const QList<MenuOptionCard *> &optionCards() const { return _optionCards; }
    const QList<MenuOptionCard *> &extraCards() const { return _extraCards; }
    // The extra cards shown now (those of the selected category).
    QList<MenuOptionCard *> shownExtraCards() const;
    MenuOptionCard *card(const QString &entryId) const;
    MenuOptionCategories *categories() const { return _categories; }
    QLabel *extrasHeading() const { return _extraHeading; }
    QLabel *maximumLabel() const { return _maximum; }

private:
    void select(qint64 categoryId);
    void refresh();
    void applyWide(bool wide);
    QList<PosMenu> entries() const;

    RestaurantProvider *_restaurant;
    Options _options;
    std::optional<qint64> _selected;
    QList<PosMenu> _optionEntries;
    QList<PosMenu> _extraEntries;
    QList<MenuOptionCard *> _optionCards;
    QList<MenuOptionCard *> _extraCards;
    CardGrid *_optionGrid = nullptr;
    CardGrid *_extraGrid = nullptr;
    QLabel *_optionHeading = nullptr;
    QLabel *_extraHeading = nullptr;
    QLabel *_maximum = nullptr;
    MenuOptionCategories *_categories = nullptr;
    WideWatcher *_wide;
};

} // namespace quelby
