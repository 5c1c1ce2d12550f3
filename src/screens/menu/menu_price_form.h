#pragma once

#include "screens/menu/menu_keypad_prompt.h"

#include <optional>

namespace quelby {

// Asks for the price of a dish sold at a custom price (0 when none is
// given, shown as "0.0"). Keypad with ".": the first key replaces the
// value; afterwards a second point and a third decimal are refused.
// "Continue" takes the text as a decimal number above 0, unrounded; typed
// text keeps what reads as an amount with two decimals, comma as point.
class MenuPriceForm : public MenuKeypadPrompt
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 350;

    MenuPriceForm(std::function<void(double price)> onContinue, std::function<void()> onCancel = {},
        std::optional<double> price = {}, QWidget *parent = nullptr);

    // The shortest decimal text of the number with at least one decimal
    // (0 gives "0.0", 10 gives "10.0", 12.5 gives "12.5").
    static QString priceText(double price);
    // The price the text stands for ("12.", ".5" and "12.50" are numbers); 0
    // when it is no number.
    static double read(const QString &text);

protected:
    void applyKey(const QString &key) override;
    bool accept() override;

private:
    std::function<void(double)> _onContinue;
};

} // namespace quelby
