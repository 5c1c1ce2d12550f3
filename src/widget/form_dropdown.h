#pragma once

#include "dropdown_entry.h"
#include "form_field_frame.h"

namespace quelby {

class DropdownBox;

// A labelled chooser over entries given by the caller. It shows the value
// only when an entry holds it, and calls onChanged only for the user's pick.
class FormDropdown : public FormFieldFrame
{
    Q_OBJECT
public:
    struct Options
    {
        QVariant value {};
        QString label {};
        int left = 0;
        int top = 10;
        int flex = 1;
        QList<DropdownEntry> items {};
        std::function<void(const QVariant &)> onChanged {};
        std::function<QString(const QVariant &)> validator {}; // error text, or empty
        QString placeholder {}; // shown while nothing is chosen
    };

    explicit FormDropdown(Options options, QWidget *parent = nullptr);

    DropdownBox *box() const { return _box; }
    void setItems(const QList<DropdownEntry> &items);
    void setValue(const QVariant &value);
    QVariant value() const;

    bool validate() override;

private:
    Options _options;
    DropdownBox *_box;
};

} // namespace quelby
