#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>

namespace quelby {

class Loader;
class NumPad;
class PinInput;

// The on-screen PIN pad: a title, four squares that fill as digits are
// typed, and the keypad (or the busy indicator while the owner works on a
// PIN). When the entry reaches four digits it is handed to the owner, and the
// owner's answer becomes the new entry: an empty answer clears the squares.
// The keypad is the only input.
class PinForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPinLength = 4;

    // The owner's check of a PIN; its answer replaces the entry.
    using PinAction = std::function<QCoro::Task<QString>(QString pin)>;

    PinForm(const QString &title, PinAction onPin, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return _title; }
    // The owner works on a PIN: the keypad gives way to the busy indicator.
    void setBusy(bool busy);
    bool busy() const { return _busy; }

    QString pin() const { return _pin; }

    PinInput *input() const { return _input; }
    NumPad *numPad() const { return _pad; }
    Loader *loader() const { return _loader; }

private:
    QCoro::Task<> setPin(QString digit);
    void backspacePin();
    void clearPin();
    void redraw();

    QString _title;
    PinAction _onPin;
    bool _busy = false;
    QString _pin;
    PinInput *_input;
    NumPad *_pad;
    Loader *_loader;
};

} // namespace quelby
