#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace quelby {

class StartLogo;
class WideWatcher;

// The page frame of the start, sign-in, restore and database error screens:
// the logo block above a centred column (280 pixels wide in a wide window,
// 325 in a narrow one), the whole scrolling when the window is short. A
// screen puts its content into column().
class StartFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWideColumn = 280;
    static constexpr int kNarrowColumn = 325;
    // Below this window height the logo block and the gaps are smaller.
    static constexpr int kShortWindow = 700;

    explicit StartFrame(QWidget *parent = nullptr);

    QVBoxLayout *column() const { return _columnLayout; }
    QWidget *columnWidget() const { return _column; }
    static int columnWidth(bool wide) { return wide ? kWideColumn : kNarrowColumn; }

private:
    WideWatcher *_wide;
    QScrollArea *_scroll;
    QWidget *_column;
    QVBoxLayout *_columnLayout;
};

} // namespace quelby
