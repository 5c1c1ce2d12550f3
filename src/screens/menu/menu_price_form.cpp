/*
 * Takes a price from keypad or typed text and hands it on only when it reads as a number above 0.
 * The keypad path limits what can be built up key by key, while accept parses the final text again
 * through read, whose 0 means either no number or a zero price.
 */
#include "screens/menu/menu_price_form.h"

#include "helpers/amount_input.h"
#include "screens/menu/menu_price_text.h"
#include "widget/dialogs.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby {

MenuPriceForm::MenuPriceForm(std::function<void(double)> onContinue, std::function<void()> onCancel,
    std::optional<double> price, QWidget *parent)
    : MenuKeypadPrompt(
          {.initialText = priceText(price.value_or(0)),
              .hideDot = false,
              .narrowHeight = 250,
              .wideMaxWidth = kMaxWidth,
              .filter = &filterAmountInput,
              .label = [] { return tr("Price of the dish"); },
              .onCancel = std::move(onCancel)},
          parent)
    , _onContinue(std::move(onContinue))
{ }

QString MenuPriceForm::priceText(double price)
{
    return menuShortPrice(price);
}

double MenuPriceForm::read(const QString &text)
{
    static const QRegularExpression number(u"^([0-9]+\\.?[0-9]*|\\.[0-9]+)$"_s);
    if (!number.match(text).hasMatch())
        return 0;
    bool ok = false;
    // Brings the short forms to a full number first: "12." becomes "12" and ".5" becomes "0.5".
    QString readable = text;
    if (readable.endsWith(u'.'))
        readable.chop(1);
    if (readable.startsWith(u'.'))
        readable.prepend(u'0');
    const double value = readable.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

void MenuPriceForm::applyKey(const QString &key)
{
    if (firstKey()) {
        setText(key);
        clearFirstKey();
        return;
    }
    const QString current = text();
    const qsizetype point = current.lastIndexOf(u'.');
    if (key == u"." && point >= 0)
        return;
    // After "12.5" one more digit is taken; after "12.50" two decimals stand and the digit is
    // dropped.
    if (key != u"." && point >= 0 && current.size() - point - 1 >= 2)
        return;
    setText(current + key);
}

bool MenuPriceForm::accept()
{
    const double price = read(text());
    if (!(price > 0))
        return false;
    // Copied to a local first, since dismissing the prompt may destroy this form and its members.
    std::function<void(double)> onContinue = _onContinue;
    dismissPromptDialog(this);
    if (onContinue)
        onContinue(price);
    return true;
}

} // namespace quelby
