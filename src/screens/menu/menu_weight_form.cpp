/*
 * Turns keypad and typed input into a positive number of grams. applyKey() and filter() shape the
 * text; accept() parses it with read(), dismisses the prompt and then passes the grams on.
 */
#include "screens/menu/menu_weight_form.h"

#include "widget/dialogs.h"

#include <QRegularExpression>

namespace quelby {

MenuWeightForm::MenuWeightForm(std::function<void(qint64)> onContinue, std::function<void()> onCancel,
    std::optional<qint64> weight, QWidget *parent)
    : MenuKeypadPrompt(
          {.initialText = QString::number(weight.value_or(100)),
              .hideDot = true,
              .narrowHeight = 200,
              .wideMaxWidth = {},
              .filter = &MenuWeightForm::filter,
              .label = [] { return tr("Weight of the dish in grams"); },
              .onCancel = std::move(onCancel)},
          parent)
    , _onContinue(std::move(onContinue))
{ }

QString MenuWeightForm::filter(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+"));
    // "12a3" gives "12", and "a12" gives an empty text because the match must begin at the start.
    return digits.match(text).captured(0);
}

qint64 MenuWeightForm::read(const QString &text)
{
    bool ok = false;
    const qint64 grams = text.toLongLong(&ok);
    // Empty text and a number too large for 64 bits both fail to parse and become 0, which
    // accept() refuses.
    return ok ? grams : 0;
}

void MenuWeightForm::applyKey(const QString &key)
{
    setText(firstKey() ? key : text() + key);
    clearFirstKey();
}

bool MenuWeightForm::accept()
{
    const qint64 grams = read(text());
    if (grams <= 0)
        return false;
    // Copied so that the call below does not depend on the form still existing after it is
    // dismissed.
    std::function<void(qint64)> onContinue = _onContinue;
    dismissPromptDialog(this);
    if (onContinue)
        onContinue(grams);
    return true;
}

} // namespace quelby
