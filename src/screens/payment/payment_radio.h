#pragma once

#include "models/pos_enums.h"

#include <QAbstractButton>

#include <functional>

namespace quelby {

enum class PaymentRadioPosition { top, middle, bottom };

// One close reason of the close-without-payment view: a radio row with its
// label in a white rounded box, whose border is dark while the row stands
// for the chosen reason. 35 pixels above a top row and below a bottom one,
// 12 otherwise; 40 at each side in a wide window, 47 in a narrow one.
class PaymentRadio : public QAbstractButton
{
    Q_OBJECT
public:
    struct Options
    {
        QString label {};
        OrderCloseReason value = OrderCloseReason::none;
        OrderCloseReason groupValue = OrderCloseReason::none;
        std::function<void(OrderCloseReason)> onChanged {};
        PaymentRadioPosition position = PaymentRadioPosition::middle;
    };

    PaymentRadio(Options options, bool wide, QWidget *parent = nullptr);

    bool isChosen() const { return _options.value == _options.groupValue; }
    OrderCloseReason value() const { return _options.value; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMargins space() const;

    Options _options;
    bool _wide;
};

} // namespace quelby
