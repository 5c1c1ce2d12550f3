#pragma once

#include <QColor>
#include <QWidget>

namespace quelby {

// The card of a settings block: a title bar 40 high holding the header, the
// body under it, and the footer, when given, under the card on white. Light
// green, or grey while the block's device is switched off (`inactive`).
class SettingsBlock : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTitleHeight = 40;
    static constexpr int kRadius = 10;

    SettingsBlock(QWidget *header, QWidget *body, bool inactive = false, QWidget *footer = nullptr,
        QWidget *parent = nullptr);

    bool isInactive() const { return _inactive; }
    void setInactive(bool inactive);

    QColor titleColor() const;
    QColor bodyColor() const;
    // The card: title bar and body, without the footer.
    QRect cardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_card;
    bool _inactive;
};

} // namespace quelby
