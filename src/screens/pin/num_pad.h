#pragma once

#include <QList>
#include <QWidget>

#include <functional>

namespace quelby {

class NumPadButton;
class WideWatcher;

// The PIN keypad: four rows of three keys, 24 pixels apart both ways (12 in
// a window too short for large keys, so that the last row stays in it), the
// keys sharing the width equally:
//   1 2 3 / 4 5 6 / 7 8 9 / Clear 0 backspace.
// The keys are large (square) when the window is at least 700 pixels wide and
// more than 760 high, or narrower and more than 790 high; otherwise 4/3 as
// wide as high.
class NumPad : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGap = 24;
    static constexpr int kShortGap = 12;
    static constexpr int kColumns = 3;
    static constexpr int kRows = 4;

    NumPad(std::function<void(const QString &digit)> onDigit, std::function<void()> onBackspace,
        std::function<void()> onClear, QWidget *parent = nullptr);

    // Whether keys are large in a window of this size.
    static bool largeKeysFor(QSize window);
    bool largeKeys() const { return _large; }
    // A pad in a dialog of fixed height keeps the lower keys whatever the
    // window: they are never large there.
    void setCompact(bool compact);

    // The keys row by row, left to right.
    const QList<NumPadButton *> &keys() const { return _keys; }
    // The key showing the label ("backspace" names the picture key).
    NumPadButton *key(const QString &label) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateLarge();
    void placeKeys();
    int gap() const;
    int keyWidth(int width) const;

    std::function<void(const QString &)> _onDigit;
    QList<NumPadButton *> _keys;
    WideWatcher *_window;
    bool _large = false;
    bool _compact = false;
};

} // namespace quelby
