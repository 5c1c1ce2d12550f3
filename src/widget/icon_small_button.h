#pragma once

#include "box_button.h"

namespace quelby {

// The looks of IconSmallButton; never stored or sent.
enum class IconBtnStyle { red, main };

// A flat button whose row (picture, prefix, label) is drawn in the style's
// colour, tinted while the pointer is over it.
class IconSmallButton : public BoxButton
{
    Q_OBJECT
public:
    struct Options
    {
        QString text {};
        QString icon {}; // asset name, optional
        QString prefix {};
        std::function<void()> action {};
        int fontSize = 16;
        int height = 48;
        bool disabled = false;
        IconBtnStyle style = IconBtnStyle::main;
        QColor hoverColor {}; // invalid: the style's
    };

    explicit IconSmallButton(Options options, QWidget *parent = nullptr);

    // A new label (another language).
    void setLabel(const QString &text);

    // The colour of the picture, prefix and label now.
    QColor contentColor() const;
    Look look() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();

    Options _options;
};

} // namespace quelby
