/*
 * Collects keypad digits into an entry and mirrors it in the squares. Every change of the entry is
 * followed by redraw(). A complete entry goes to the owner's asynchronous check, and the form
 * waits for the answer without setting itself busy: the owner does that through setBusy().
 */
#include "screens/pin/pin_form.h"

#include "helpers/async.h"
#include "screens/pin/num_pad.h"
#include "screens/pin/pin_input.h"
#include "widget/loader.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

PinForm::PinForm(const QString &title, PinAction onPin, QWidget *parent)
    : QWidget(parent)
    , _onPin(std::move(onPin))
    , _input(new PinInput)
    , _pad(new NumPad([this](const QString &digit) { fireAndForget(setPin(digit), u"PinForm _setPin"_s); },
          [this] { backspacePin(); }, [this] { clearPin(); }))
    , _loader(new Loader)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(_input);
    layout->addWidget(_pad);
    layout->addWidget(_loader, 0, Qt::AlignHCenter);
    layout->addStretch();
    setTitle(title);
    setBusy(false);
}

void PinForm::setTitle(const QString &title)
{
    _title = title;
    _input->setTitle(title);
}

void PinForm::setBusy(bool busy)
{
    _busy = busy;
    _pad->setVisible(!busy);
    _loader->setVisible(busy);
}

// The digit is taken by value because a coroutine keeps its own copy of such a parameter across a
// suspension.
QCoro::Task<> PinForm::setPin(QString digit)
{
    _pin += digit;
    redraw();
    // Only the fourth digit hands the entry over; a digit typed while the
    // owner still works makes it longer and calls nothing.
    if (_pin.size() != kPinLength || !_onPin)
        co_return;
    // The owner's check may lead to this form being deleted, so no member is touched after the
    // wait until the pointer has been tested.
    QPointer<PinForm> self(this);
    QCoro::Task<QString> checking = _onPin(_pin);
    const QString answer = co_await checking;
    if (!self)
        co_return;
    // The answer replaces the whole entry, including digits typed during the wait.
    _pin = answer;
    redraw();
}

void PinForm::backspacePin()
{
    if (_pin.isEmpty())
        return;
    _pin.chop(1);
    redraw();
}

void PinForm::clearPin()
{
    _pin.clear();
    redraw();
}

void PinForm::redraw()
{
    _input->setPin(_pin);
}

} // namespace quelby
