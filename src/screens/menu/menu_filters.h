#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace quelby {

class RestaurantProvider;
class SmallButton;

// The strip of menu filters: nothing with fewer than two filters, else one
// button per filter (the current one red) in a sideways scrolling strip,
// 72 high with 20-pixel labels beside the cart and 65 high with 16-pixel
// labels on the stand-alone page. A press makes that filter the current one
// and then calls the callback.
class MenuFilters : public QWidget
{
    Q_OBJECT
public:
    MenuFilters(RestaurantProvider &restaurant, bool embedded, std::function<void()> onSelect,
        QWidget *parent = nullptr);

    const QList<SmallButton *> &buttons() const { return _buttons; }
    // Builds the buttons again when the filters changed, else restyles them.
    void refresh();

private:
    RestaurantProvider &_restaurant;
    bool _embedded;
    std::function<void()> _onSelect;
    QHBoxLayout *_row;
    QList<SmallButton *> _buttons;
    QList<qint64> _ids;
};

} // namespace quelby
