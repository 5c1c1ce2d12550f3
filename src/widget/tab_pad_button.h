#pragma once

#include "box_button.h"

namespace quelby {

// A wide key of a pad of choices: red when selected, faded and still when
// disabled.
class TabPadButton : public BoxButton
{
    Q_OBJECT
public:
    TabPadButton(const QString &text, std::function<void()> action, bool disabled = false,
        bool selected = false, QWidget *parent = nullptr);

    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    Look look() const override;

private:
    bool _selected;
};

} // namespace quelby
