#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

class QLabel;

namespace quelby {

class Loader;

// One tile of the functions menu: a rounded box with a coloured icon block
// on the left, the label (and a second line) in the middle and an end mark
// on the right; the whole box is one button. Without an action it is inert.
class FunctionItem : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kHeight = 48;
    static constexpr int kHeightTwoLines = 63;

    enum class EndMark { none, busy, warning };

    struct Options
    {
        QString label {};
        QString icon {};
        std::function<void()> action {};
        std::optional<QColor> color {}; // of the icon block; none: light green
        EndMark end = EndMark::none;
        QString secondLine {};
        qreal iconOpacity = 1.0;
    };

    explicit FunctionItem(Options options, QWidget *parent = nullptr);

    QString label() const;
    QString secondLine() const;
    EndMark endMark() const { return _options.end; }
    bool isInert() const { return !_options.action; }
    QString iconName() const { return _options.icon; }
    QColor color() const;

    void setLabel(const QString &label);
    void setAction(std::function<void()> action);
    void setEndMark(EndMark end);
    void setSecondLine(const QString &text);
    void setIconLook(const QString &icon, std::optional<QColor> color, qreal opacity = 1.0);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void fitSecondLine();

    Options _options;
    QLabel *_icon;
    QLabel *_label;
    QLabel *_second;
    Loader *_loader;
    QLabel *_warning;
};

} // namespace quelby
