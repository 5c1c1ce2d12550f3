#pragma once

#include "box_button.h"

namespace quelby {

// The looks of CourierButton; never stored or sent.
enum class CourierBtnStyle { main, red, redOutlined, grey };

// The large rounded button of the courier app and of the courier
// confirmation: one line of text, an optional picture before it.
class CourierButton : public BoxButton
{
    Q_OBJECT
public:
    struct Options
    {
        QString text {};
        std::function<void()> action {};
        CourierBtnStyle style = CourierBtnStyle::main;
        int fontSize = 16;
        QString icon {}; // asset name, optional
        int height = 50;
        qreal radius = 10;
        qreal borderWidth = 1;
        bool disabled = false;
        bool flat = false;
        int sidePadding = 16;
        // When above 0, a text too long for the button is drawn smaller,
        // down to this pixel size, before it loses its end.
        int smallestFontSize = 0;
    };

    explicit CourierButton(Options options, QWidget *parent = nullptr);

    Look look() const override;

private:
    Options _options;
};

} // namespace quelby
