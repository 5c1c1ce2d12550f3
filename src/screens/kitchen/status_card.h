#pragma once

#include "models/pos_order.h"
#include "screens/kitchen/kitchen_context.h"

#include <QWidget>

class QLabel;

namespace quelby {

class OrderItemCard;

// One column of the status board: the status's name with its number of
// lines, then every line in that status, each under the strip of its order.
class StatusCard : public QWidget
{
    Q_OBJECT
public:
    StatusCard(KitchenContext context, const PosOrder &entry, QWidget *parent = nullptr);

    // The narrowest a column of a wide window gets.
    static constexpr int kMinWideWidth = 280;
    // Wide windows: a quarter of what the strip leaves between its gaps, at
    // least kMinWideWidth; narrow ones 350, or the width less 10 when that
    // is smaller.
    static int widthFor(int windowWidth);
    // The name of a status group ("1" to "4"); "None" for any other.
    static QString statusName(const QString &id);

    QString titleText() const;
    QList<OrderItemCard *> lineCards() const;
    void fitTo(int windowWidth);

private:
    void retitle();

    KitchenContext _context;
    QString _id;
    QLabel *_title;
};

} // namespace quelby
