#pragma once

#include <QAbstractButton>

#include <functional>

namespace quelby {

// One key of the amount keypad, also used on its own as a selectable number
// tile: a raised square tile showing its label, or a picture when the label
// is empty. It acts when it goes down, not when it is released. A disabled
// key is half transparent and has no action at all; a selected one is drawn
// in the accent red with a white label (unless it is disabled too).
class NumericPadButton : public QAbstractButton
{
    Q_OBJECT
public:
    struct Options
    {
        QString text {};
        QString icon {}; // name of a compiled picture, shown when `text` is empty
        std::function<void()> onTap {};
        bool disabled = false;
        bool selected = false;
    };

    explicit NumericPadButton(Options options, QWidget *parent = nullptr);

    void setDisabledFlag(bool disabled);
    void setSelectedFlag(bool selected);
    void setOnTap(std::function<void()> onTap) { _options.onTap = std::move(onTap); }
    bool disabledFlag() const { return _options.disabled; }
    bool selectedFlag() const { return _options.selected; }
    QString iconName() const { return _options.icon; }
    // Whether a press runs the action now.
    bool reacts() const { return !_options.disabled && bool(_options.onTap); }

    // The colours the key paints now.
    QColor fillColor() const;
    QColor labelColor() const;
    // The label's font in a key of this size: 32-pixel light text, made
    // smaller so that it fits 60 % of the key's width and height.
    static QFont labelFont(const QString &label, QSize key);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options _options;
};

} // namespace quelby
