#pragma once

#include <QFrame>
#include <QPointer>

#include "widget/text_controller.h"

#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace quelby {

class WideWatcher;

// The box of the amount and discount fields of the payment screen: one line
// with its caption inside the box at the left and the text aligned right,
// bound to the owner's text controller. Tapping anywhere in the box focuses
// the field; gaining the focus calls onFocus, losing it with an empty text
// sets the text to "0". An editable field keeps only what reads as an
// amount with two decimals and turns a comma into a point; a read-only one
// is fed by its owner (the keypad) and still takes the focus. An inactive
// field only looks grey: refusing it is up to the owner.
class AmountBox : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    // In a short window (800x600), still a finger's height.
    static constexpr int kCompactHeight = 44;

    QLineEdit *edit() const { return _edit; }
    QLabel *label() const { return _label; }
    TextController *controller() const { return _controller; }
    bool isReadOnly() const;
    bool isInactive() const { return _inactive; }

    AmountBox(const QString &label, bool readOnly, bool inactive, TextController *controller,
        std::function<void()> onFocus, QWidget *parent = nullptr);

    // The row inside the box, after the caption: the owner adds its notes
    // or switch here, before the text.
    QHBoxLayout *captionRow() const { return _captionRow; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void edited(const QString &text);
    void applyLook();

    QPointer<TextController> _controller;
    std::function<void()> _onFocus;
    bool _inactive;
    QLabel *_label;
    QHBoxLayout *_captionRow;
    QLineEdit *_edit;
};

} // namespace quelby
