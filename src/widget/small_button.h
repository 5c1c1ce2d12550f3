#pragma once

#include <QAbstractButton>
#include <QPointer>

#include <functional>
#include <optional>

namespace quelby {

// The looks of SmallButton; never stored or sent.
enum class BtnStyle { green, white, violet, yellow, red, payRed, grey, main, none };

// The general button of the application: a filled box with a border, rounded
// corners, a shadow of its own colour and a one-line label (or a control in
// place of the label).
class SmallButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kShadowOffset = 3;

    struct Options
    {
        QString text {};
        std::function<void()> action {};
        BtnStyle style = BtnStyle::green;
        int fontSize = 16;
        QWidget *child = nullptr; // shown instead of the label
        std::optional<int> width {};
        int height = 48;
        qreal radius = 10;
        bool noSideSpace = false;
        bool disabled = false;
        bool noShadow = false;
        bool strongBorder = false;
        int sideSpace = 16;
        // When above 0, a label too long for the button is drawn smaller,
        // down to this pixel size, before it loses its end.
        int smallestFontSize = 0;
    };

    struct Colors
    {
        QColor fill {};
        QColor disabledFill {};
        QColor label {};
    };
    static Colors colors(BtnStyle style);

    explicit SmallButton(Options options, QWidget *parent = nullptr);
    // The font and text the label is drawn with in the button's width now.
    QFont labelFont() const;
    QString shownLabel() const;

    void setAction(std::function<void()> action) { _options.action = std::move(action); }
    void setButtonStyle(BtnStyle style);
    BtnStyle buttonStyle() const { return _options.style; }
    void setDisabledFlag(bool disabled);
    const Options &options() const { return _options; }

    // What the button paints now.
    QColor fillColor() const;
    QColor borderColor() const;
    QColor labelColor() const;
    // Invalid when the button casts no shadow.
    QColor shadowColor() const;
    // The label's left and right space.
    int sideSpace() const { return _options.noSideSpace ? 0 : _options.sideSpace; }
    QRect boxRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int shadowMargin() const { return _options.noShadow ? 0 : kShadowOffset + 1; }
    void updateSizing();

    Options _options;
    QPointer<QWidget> _child;
};

} // namespace quelby
