#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace quelby {

class AmountBox;
class TextController;
class WideWatcher;

// Where a field stands in a stack of fields: single and top fields have 35
// pixels above them, middle and bottom ones 12.
enum class PaymentInputPosition { single, top, middle, bottom };

// One labelled amount field of the payment screen (tips, total, one per
// payment type): the caption, an optional note and change note inside the
// box at the left, the owner's text at the right. 12 pixels below it, 40 at
// each side in a wide window and 47 in a narrow one.
class PaymentInput : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString label {};
        QString note {};
        bool readOnly = false;
        bool inactive = false;
        bool autofocus = false;
        PaymentInputPosition position = PaymentInputPosition::single;
        TextController *controller = nullptr; // the owner's
        std::function<void()> onFocus {};
        QString changeNote {};
    };

    explicit PaymentInput(Options options, QWidget *parent = nullptr);

    AmountBox *box() const { return _box; }
    QLabel *noteLabel() const { return _note; }
    QLabel *changeNoteLabel() const { return _changeNote; }
    void setNote(const QString &note);
    void setChangeNote(const QString &changeNote);

    static int spaceAbove(PaymentInputPosition position);

    // Closer together and lower in a short window, where the fields would
    // otherwise have to be scrolled to under the receipt choice.
    void setCompact(bool compact);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyWide(bool wide);

    bool _autofocus;
    bool _focusedOnce = false;
    bool _compact = false;
    PaymentInputPosition _position;
    AmountBox *_box;
    QLabel *_note;
    QLabel *_changeNote;
    WideWatcher *_wide;
};

} // namespace quelby
