#pragma once

#include "models/helpers/print_task_type.h"

#include <QWidget>

#include <functional>

namespace quelby {

class FormDropdown;

// The choice of what is printed when the payment completes: not to print
// the receipt, to print it, or to print a detailed one. "Print" needs
// canPrint, "detailed" needs canPrint and canPrintDetailed; an item that
// cannot be picked is shown faded. Without onChanged the chooser is
// disabled and only shows the value.
class PaymentPrintDropdown : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        InvoicePrint value = InvoicePrint::none;
        bool canPrint = false;
        bool canPrintDetailed = false;
        std::function<void(InvoicePrint)> onChanged {};
    };

    explicit PaymentPrintDropdown(Options options, QWidget *parent = nullptr);

    FormDropdown *dropdown() const { return _dropdown; }
    // Whether the user can pick the option now.
    bool isEnabled(InvoicePrint option) const;
    static bool isEnabled(InvoicePrint option, bool canPrint, bool canPrintDetailed);
    // The options offered, in their order.
    static QList<InvoicePrint> offered();

private:
    void fill();

    Options _options;
    FormDropdown *_dropdown;
};

} // namespace quelby
