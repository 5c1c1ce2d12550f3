#pragma once

#include "models/pos_menu.h"

#include <QAbstractButton>

#include <functional>

class QLabel;

namespace quelby {

// One found entry of the menu search: a row 48 high across the width with a
// thin grey line under it. On the stand-alone page a product the order
// holds is orange with "x " and its ordered quantity at the right; otherwise
// the name with the searched text marked in red and, for a product without
// options that is no category, its price with two decimals and the
// currency symbol.
class MenuListItem : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kHeight = 48;

    struct Options
    {
        PosMenu entry {};
        QString search {};
        bool embedded = false;
        bool isCategory = false;
        qint64 ordered = 0;
        QString currencySymbol {};
        std::function<void(const PosMenu &)> onTap {};
    };

    explicit MenuListItem(Options options, QWidget *parent = nullptr);

    bool isOrderedLook() const;
    QString trailingText() const;
    QLabel *trailing() const { return _trailing; }
    QWidget *nameWidget() const { return _name; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options _options;
    QWidget *_name;
    QLabel *_trailing;
};

} // namespace quelby
