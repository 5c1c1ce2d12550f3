#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace quelby {

class AmountBox;
class TextController;

// The discount field of the payment screen: an amount field with a switch
// between "%" and the restaurant's currency inside the box after its
// caption. The switch reacts even on a read-only or inactive field and
// reports every press, also of the half already chosen; the owner decides
// and builds the field again with the new choice. 12 pixels above and below.
class PaymentDiscount : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString label {};
        bool isPercent = false;
        bool readOnly = false;
        bool inactive = false;
        QString currency {};
        TextController *controller = nullptr; // the owner's
        std::function<void()> onFocus {};
        std::function<void(bool isPercent)> onPercentChanged {};
    };

    explicit PaymentDiscount(Options options, QWidget *parent = nullptr);

    AmountBox *box() const { return _box; }
    QAbstractButton *percentButton() const { return _percent; }
    QAbstractButton *currencyButton() const { return _currency; }
    void setPercent(bool isPercent);
    // As PaymentInput::setCompact.
    void setCompact(bool compact);
    bool isPercent() const { return _isPercent; }

private:
    void applyWide(bool wide);
    void styleSwitch();

    bool _compact = false;
    bool _wideNow = false;

    bool _isPercent;
    std::function<void(bool)> _onPercentChanged;
    AmountBox *_box;
    QAbstractButton *_percent;
    QAbstractButton *_currency;
};

} // namespace quelby
