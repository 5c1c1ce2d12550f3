#pragma once

#include <QAbstractButton>

#include <functional>

namespace quelby {

// One key of the keypad: a raised tile with rounded corners that turns white
// under the pointer, showing its label, or its picture when the label is
// empty. Its action runs when the key goes down, not when it is released; a
// key without action does nothing.
class NumPadButton : public QAbstractButton
{
    Q_OBJECT
public:
    // `icon` is the name of a compiled picture, used when `label` is empty.
    NumPadButton(const QString &label, const QString &icon, bool large, std::function<void()> onPressed,
        QWidget *parent = nullptr);

    QString label() const { return text(); }
    QString iconName() const { return _icon; }
    bool large() const { return _large; }
    void setLarge(bool large);
    bool hasAction() const { return bool(_action); }

    // The key's height for a width: square when large, else 3/4 of it.
    static int heightFor(int width, bool large);
    // The label's font in a key of the given size: 32 pixels for one
    // character, 18 for more, made smaller to fit 60 % of the key.
    static QFont labelFont(const QString &label, QSize key);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _icon;
    bool _large;
    std::function<void()> _action;
};

} // namespace quelby
