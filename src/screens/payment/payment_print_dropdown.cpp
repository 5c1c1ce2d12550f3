/*
 * Wraps a form dropdown that offers the ways to print a receipt and lets through only those the
 * owner's two print flags allow. The static isEnabled holds that rule. fill uses it to fade and
 * lock entries, and the change callback asks it again before telling the owner.
 */
#include "screens/payment/payment_print_dropdown.h"

#include "widget/dropdown_box.h"
#include "widget/follow_language.h"
#include "widget/form_dropdown.h"

#include <QStandardItemModel>
#include <QVBoxLayout>

namespace quelby {

PaymentPrintDropdown::PaymentPrintDropdown(Options options, QWidget *parent)
    : QWidget(parent)
    , _options(std::move(options))
{
    FormDropdown::Options dropdown;
    dropdown.value = int(_options.value);
    dropdown.top = 0;
    if (_options.onChanged) {
        // Entries carry the enum as an int, so the value is turned back here. A pick that is not
        // allowed is dropped without a word to the owner.
        dropdown.onChanged = [this](const QVariant &value) {
            const auto option = InvoicePrint(value.toInt());
            if (isEnabled(option) && _options.onChanged)
                _options.onChanged(option);
        };
    }
    _dropdown = new FormDropdown(std::move(dropdown));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_dropdown);
    _dropdown->box()->setEnabled(bool(_options.onChanged));
    // fill() works on _dropdown, so this comes after it is created.
    followLanguage(this, [this] { fill(); });
}

QList<InvoicePrint> PaymentPrintDropdown::offered()
{
    return {InvoicePrint::none, InvoicePrint::print, InvoicePrint::extended};
}

bool PaymentPrintDropdown::isEnabled(InvoicePrint option, bool canPrint, bool canPrintDetailed)
{
    switch (option) {
    case InvoicePrint::none:
        return true;
    case InvoicePrint::print:
        return canPrint;
    case InvoicePrint::extended:
        // Detailed printing builds on plain printing: with canPrint false and canPrintDetailed
        // true the answer is still false.
        return canPrint && canPrintDetailed;
    case InvoicePrint::email:
        return false;
    }
    return false;
}

bool PaymentPrintDropdown::isEnabled(InvoicePrint option) const
{
    return isEnabled(option, _options.canPrint, _options.canPrintDetailed);
}

void PaymentPrintDropdown::fill()
{
    const auto text = [](InvoicePrint option) {
        switch (option) {
        case InvoicePrint::print:
            return tr("Print the receipt");
        case InvoicePrint::extended:
            return tr("Print a detailed receipt");
        default:
            return tr("Do not print the receipt");
        }
    };
    QList<DropdownEntry> entries;
    for (InvoicePrint option : offered()) {
        DropdownEntry entry;
        entry.value = int(option);
        entry.text = text(option);
        entry.opacity = isEnabled(option) ? 1.0 : 0.5;
        entries.append(entry);
    }
    _dropdown->setItems(entries);
    _dropdown->setValue(int(_options.value));
    // The opacity above only changes the look; the item flag is what stops a pick. Row i must
    // stand for offered()[i], which holds because the entries were added in that order.
    if (auto *model = qobject_cast<QStandardItemModel *>(_dropdown->box()->model())) {
        const QList<InvoicePrint> options = offered();
        for (int i = 0; i < options.size() && i < model->rowCount(); ++i) {
            if (QStandardItem *item = model->item(i))
                item->setEnabled(isEnabled(options[i]));
        }
    }
}

} // namespace quelby
