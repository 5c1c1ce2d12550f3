#pragma once

#include "widget/follow_language.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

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
    // When given, the picture waits until it holds for the page (a check
    // the page runs once shown has answered, for instance).
    std::function<bool(QWidget *page)> ready {};
};

// Shows the sheet in the navigator and waits until it is ready to be seen.
void present(const Sheet &sheet, Navigator *navigator);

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
QList<Sheet> startSheets();
QList<Sheet> ordersSheets();
QList<Sheet> menuSheets();
QList<Sheet> orderSheets();
QList<Sheet> tablesSheets();
QList<Sheet> queueSheets();
QList<Sheet> courierSheets();
QList<Sheet> orderActionsSheets();
QList<Sheet> kitchenSheets();
QList<Sheet> cashDeskSheets();
QList<Sheet> paymentSheets();
QList<Sheet> reservationsSheets();
QList<Sheet> historySheets();
QList<Sheet> onlineSheets();
QList<Sheet> splitSheets();
QList<Sheet> channelSheets();
QList<Sheet> promotionSheets();
QList<Sheet> customerSheets();
QList<Sheet> popupSheets();

// Every sheet of the gallery, in the order the pictures are taken. A new
// area adds its list here; the language test walks them all.
QList<Sheet> allSheets();

// The languages the pictures are taken in.
QStringList languages();
// Makes the language the active one for every text.
void setLanguage(const QString &code);

// A sample control showing a text of the application itself, in the active
// language as it changes.
template <class Control> Control *appText(Control *control, const char *context, const char *source)
{
    followLanguage(control,
        [control, context, source] { control->setText(QCoreApplication::translate(context, source)); });
    return control;
}

// The width of the window the next pages are built for.
void setWindowWidth(int width);

// A page with a title and the given parts in a scrolling column.
QWidget *column(const QString &title, const QList<QWidget *> &parts);
// Parts side by side, wrapped into rows of at most `perRow` (half as many
// in a narrow window).
QWidget *grid(const QList<QWidget *> &parts, int perRow);

} // namespace quelby::gallery
