#pragma once

#include <QList>
#include <QWidget>

class QLabel;

namespace quelby {

// One square of the PIN entry: filled in the accent colour, or empty in the
// pale keypad colour.
class PinDigit : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSide = 15;

    explicit PinDigit(QWidget *parent = nullptr);

    void setFilled(bool filled);
    bool filled() const { return _filled; }

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _filled = false;
};

// The title of a PIN entry above a row of four squares, as many of them
// filled as the entry has characters.
class PinInput : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDigits = 4;

    explicit PinInput(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setPin(const QString &pin);

    QLabel *titleLabel() const { return _title; }
    const QList<PinDigit *> &digits() const { return _digits; }
    int filledCount() const;

private:
    QLabel *_title;
    QList<PinDigit *> _digits;
};

} // namespace quelby
