#pragma once

#include "screens/menu/menu_keypad_prompt.h"

#include <optional>

namespace quelby {

// Asks for the weight of a dish sold by weight, in whole grams (100 when no
// weight is given). Keypad without ".": the first key replaces the value,
// later keys are appended. "Continue" takes the text as a whole number
// above 0; the field keeps only leading digits when typed.
class MenuWeightForm : public MenuKeypadPrompt
{
    Q_OBJECT
public:
    MenuWeightForm(std::function<void(qint64 grams)> onContinue, std::function<void()> onCancel = {},
        std::optional<qint64> weight = {}, QWidget *parent = nullptr);

    // Keeps the leading digits of typed text.
    static QString filter(const QString &text);
    // The grams the text stands for; 0 when it is no whole number.
    static qint64 read(const QString &text);

protected:
    void applyKey(const QString &key) override;
    bool accept() override;

private:
    std::function<void(qint64)> _onContinue;
};

} // namespace quelby
