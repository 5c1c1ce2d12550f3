/*
 * Holds the caller's entries and value and feeds them to a drop-down box inside the labelled
 * frame. A user's pick goes straight to onChanged, while validate reads the box itself and hands
 * the result to the frame to show.
 */
#include "form_dropdown.h"

#include "dropdown_box.h"

namespace quelby {

FormDropdown::FormDropdown(Options options, QWidget *parent)
    : FormFieldFrame(options.label, options.left, options.top, options.flex, parent)
    , _options(std::move(options))
    // Made inside the frame: a box given its parent once built would take its
    // style again with its list.
    , _box(new DropdownBox(this))
{
    _box->setPlaceholder(_options.placeholder);
    _box->setEntries(_options.items);
    _box->setValue(_options.value);
    connect(_box, &DropdownBox::picked, this, [this](const QVariant &value) {
        if (_options.onChanged)
            _options.onChanged(value);
    });
    setField(_box);
}

void FormDropdown::setItems(const QList<DropdownEntry> &items)
{
    _options.items = items;
    _box->setEntries(items);
    // The caller's value is set again after the entries, so one that had no entry before shows
    // once the new list holds it.
    _box->setValue(_options.value);
}

void FormDropdown::setValue(const QVariant &value)
{
    _options.value = value;
    _box->setValue(value);
}

QVariant FormDropdown::value() const
{
    return _box->value();
}

bool FormDropdown::validate()
{
    const QString error = _options.validator ? _options.validator(_box->value()) : QString();
    setCheckedError(error);
    return error.isEmpty();
}

} // namespace quelby
