// The menus and pickers staff open over a page: each sheet is
// an existing page of the gallery with one of them opened the way a tap opens
// it, so the pictures show them over the page they belong to.
#include "gallery.h"
#include "widget/date_picker_popup.h"
#include "widget/form_input_date.h"
#include "widget/form_input_time.h"
#include "widget/navigator.h"
#include "widget/new_order_dropdown.h"
#include "widget/popup_frame.h"
#include "widget/small_button.h"
#include "widget/sync_status_box.h"
#include "widget/time_picker_popup.h"

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// The picture takes the navigator only: a popup window opened over the page
// is drawn inside the page, where it stood on the screen.
void drawInPage(QWidget *popup, Navigator *navigator)
{
    QWidget *page = navigator->currentPage();
    if (!popup || !page)
        return;
    const QPoint at = page->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
    popup->setParent(page);
    popup->setWindowFlags(Qt::Widget);
    popup->move(at);
    popup->show();
    popup->raise();
}

template <class Control> Control *firstShown(Navigator *navigator)
{
    for (Control *control : navigator->findChildren<Control *>()) {
        if (control->isVisible())
            return control;
    }
    return nullptr;
}

// The sheet `base` of `sheets` under a new name, with `open` run over it.
Sheet opened(const QList<Sheet> &sheets, const QString &base, const QString &name,
    std::function<void(Navigator *)> open)
{
    for (const Sheet &sheet : sheets) {
        if (sheet.name != base)
            continue;
        Sheet result = sheet;
        result.name = name;
        result.over = [first = sheet.over, open](Navigator *navigator) {
            if (first)
                first(navigator);
            open(navigator);
        };
        return result;
    }
    qFatal("the gallery has no sheet %s", qPrintable(base));
}

void openDatePicker(Navigator *navigator)
{
    if (auto *field = firstShown<FormInputDate>(navigator))
        drawInPage(field->openPicker(), navigator);
}

void openTimePicker(Navigator *navigator)
{
    if (auto *field = firstShown<FormInputTime>(navigator))
        drawInPage(field->openPicker(), navigator);
}

// Narrow windows show the light as a strip without a menu.
void openSyncMenu(Navigator *navigator)
{
    if (auto *light = firstShown<SyncStatusBox>(navigator)) {
        light->toggleMenu();
        drawInPage(light->menu(), navigator);
    }
}

void openNewOrderMenu(Navigator *navigator)
{
    if (auto *dropdown = firstShown<NewOrderDropdown>(navigator)) {
        dropdown->button()->click();
        drawInPage(dropdown->menu(), navigator);
    }
}

} // namespace

QList<Sheet> popupSheets()
{
    const QList<Sheet> forms = formSheets();
    return {
        opened(forms, u"form_fields"_s, u"popup_date_picker"_s, openDatePicker),
        opened(forms, u"form_fields"_s, u"popup_time_picker"_s, openTimePicker),
        opened(barSheets(), u"main_bar"_s, u"popup_sync_menu"_s, openSyncMenu),
        opened(barSheets(), u"main_bar_two_tills"_s, u"popup_sync_menu_two_tills"_s, openSyncMenu),
        opened(ordersSheets(), u"orders_list"_s, u"popup_new_order_menu"_s, openNewOrderMenu),
    };
}

} // namespace quelby::gallery
