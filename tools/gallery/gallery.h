#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace quelby {
class Navigator;
}

namespace quelby::gallery {

// One picture of the gallery: a page, and optionally what to open over it
// (a dialog) once the page stands in the navigator.
struct Sheet
{
    QString name;
    std::function<QWidget *()> page;
    std::function<void(Navigator *)> over;
};

QList<Sheet> buttonSheets();
QList<Sheet> itemSheets();
QList<Sheet> formSheets();
QList<Sheet> dialogSheets();
QList<Sheet> shellSheets();
QList<Sheet> barSheets();
QList<Sheet> loginSheets();
QList<Sheet> pinSheets();
QList<Sheet> shiftSheets();
QList<Sheet> settingsSheets();

// The width of the window the next pages are built for.
void setWindowWidth(int width);

// A page with a title and the given parts in a scrolling column.
QWidget *column(const QString &title, const QList<QWidget *> &parts);
// Parts side by side, wrapped into rows of at most `perRow` (half as many
// in a narrow window).
QWidget *grid(const QList<QWidget *> &parts, int perRow);

} // namespace quelby::gallery
