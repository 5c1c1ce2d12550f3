/*
 * Gives the sheets their window sizes and arranges widgets in a scrolling column or a grid. The
 * window width is kept between calls, so setWindowWidth must run before a page that uses grid() is
 * built; existing grids do not follow a later change.
 */
#include "gallery.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quelby::gallery {

namespace {
// Starts at the width of the first size that sizesOf returns.
int s_windowWidth = 1280;
}

QList<QSize> sizesOf(const Sheet &sheet)
{
    QList<QSize> sizes {QSize(1280, 800), QSize(600, 900)};
    if (sheet.small)
        sizes.append(QSize(800, 600));
    return sizes;
}

// Works on a copy, so the caller's sheet keeps its sizes.
Sheet alsoSmall(Sheet sheet)
{
    sheet.small = true;
    return sheet;
}

void setWindowWidth(int width)
{
    s_windowWidth = width;
}

QWidget *column(const QString &title, const QList<QWidget *> &parts)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(Theme::label(title, 22, Theme::main, QFont::Bold));
    for (QWidget *part : parts)
        layout->addWidget(part);
    layout->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

QWidget *grid(const QList<QWidget *> &parts, int perRow)
{
    // Narrow windows get half the columns, rounded down: 5 becomes 2, and 1 stays 1 through qMax,
    // which keeps the division below from dividing by 0.
    if (!WideWatcher::isWideWidth(s_windowWidth))
        perRow = qMax(1, perRow / 2);
    auto *holder = new QWidget;
    auto *layout = new QGridLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(12);
    for (int i = 0; i < parts.size(); ++i)
        layout->addWidget(parts.at(i), i / perRow, i % perRow, Qt::AlignLeft | Qt::AlignVCenter);
    return holder;
}

} // namespace quelby::gallery
