#pragma once

#include <QWidget>

#include <functional>

namespace quelby {

class NumericPadButton;

// The on-screen keypad of amount fields and prompts. It keeps no text: it
// only reports its keys, and its owner edits the field it aims at. Four rows
// of three square keys, 20 pixels apart:
//   1 2 3 / 4 5 6 / 7 8 9 / . 0 backspace
// at most 350 pixels wide, centred in the space it is given, on white.
class NumericPad : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGap = 20;
    static constexpr int kMaxWidth = 350;

    struct Options
    {
        std::function<void(const QString &key)> onKey {};
        std::function<void()> onBackspace {};
        bool disabled = false;
        bool hideDot = false; // the "." cell stays empty
    };

    explicit NumericPad(Options options, QWidget *parent = nullptr);

    void setDisabledFlag(bool disabled);
    bool disabledFlag() const { return _options.disabled; }
    // The key with this label ("." included); "backspace" names the
    // picture key. Null for a key the pad does not show.
    NumericPadButton *key(const QString &label) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeKeys();

    Options _options;
    QList<NumericPadButton *> _keys; // row by row; null for the hidden dot
};

} // namespace quelby
