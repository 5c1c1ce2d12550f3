#pragma once

#include "widget/follow_language.h"

#include <QCoreApplication>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace quelby {
class Navigator;
}

namespace quelby::gallery {

// What a sheet shows on purpose that would otherwise count as a fault of
// its picture.
struct Expect
{
    bool message = false; // a message dialog (an error, for instance)
    bool spinner = false; // a turning ring: the picture is of a wait
};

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
    Expect expect {};
    // Also drawn in a small wide window (800x600), where the wide layout has
    // the least room: a screen whose texts or controls crowded there.
    bool small = false;
};

// The window sizes the sheet is drawn at: 1280x800 and 600x900, and 800x600
// for a sheet marked small.
QList<QSize> sizesOf(const Sheet &sheet);
// A sheet of the list marked to be drawn at 800x600 too.
Sheet alsoSmall(Sheet sheet);

// Shows the sheet in the navigator and waits until it is ready to be seen.
// The sheet starts from a fresh state (see freshState), so that what an
// earlier sheet, language or size left behind never shows in its picture.
void present(const Sheet &sheet, Navigator *navigator);

// What is wrong with the picture the navigator shows of the sheet, in words:
// a blank window, a message dialog the sheet did not ask for, or a spinner
// (data still on its way) where the sheet shows no wait. Empty when nothing.
QStringList faults(const Sheet &sheet, Navigator *navigator);

// Drops everything the previous sheet built (its worlds, provider trees and
// database) and gives the next one an empty database in a folder of its own
// under the run's temporary folder; no process-wide session, menu or server
// address is left over. The pages of the previous sheet must be gone.
void freshState();
// Drops what the last sheet built and closes its database; the end of a run
// calls it while the application still stands.
void dropSheet();
// The run's temporary data folder, removed when the program ends; nothing
// of the gallery is written to the user's own folders.
QString runFolder();
// The owner of what the sheet being shown builds (provider trees and the
// like): deleted with everything else of the sheet at the next fresh state.
QObject *sheetScope();
// Runs `drop` at the next fresh state, before the sheet's scope goes.
void atNextSheet(std::function<void()> drop);

// The world of type T (fixtures, providers) built for the sheet being shown:
// made at its first use by the sheet, dropped at the next fresh state.
template <class T> T &perSheet()
{
    static T *made = nullptr;
    if (!made) {
        made = new T;
        atNextSheet([] {
            delete made;
            made = nullptr;
        });
    }
    return *made;
}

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
// The screens that show outside texts, with texts that look like markup,
// are very long or change the writing direction.
QList<Sheet> hostileTextSheets();
// The same screens with every outside text set to `text`.
QList<Sheet> hostileTextSheets(const QString &text);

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
