#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace quelby {

class BarBackButton;
class WideWatcher;

// The bar of the pages without the main bar and of forms shown as full
// pages: a back button, a centred title and an optional action at the right.
class BackBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    BackBar(const QString &title, const QString &backText, std::function<void()> backAction,
        QWidget *action = nullptr, QWidget *parent = nullptr);

    BarBackButton *backButton() const { return _back; }
    QLabel *titleLabel() const { return _title; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void arrange();

    WideWatcher *_wide;
    BarBackButton *_back;
    QLabel *_title;
    QWidget *_action;
};

} // namespace quelby
