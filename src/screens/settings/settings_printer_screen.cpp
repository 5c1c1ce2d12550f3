/*
 * Keeps one form per printer id in _forms and lays the forms out in rows of one or two. follow()
 * compares the provider's ids with _ids and rebuilds the rows when they differ; reflow() empties
 * _ids to force that when the width allows another number of forms a row. Forms outlive the rows
 * around them, so a rebuild has to free them from an old row before that row is deleted.
 */
#include "screens/settings/settings_printer_screen.h"

#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/settings/settings_bar.h"
#include "screens/settings/settings_printer.h"
#include "screens/settings/settings_row.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"
#include "widget/wide_watcher.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quelby {

namespace {

constexpr int kPadding = 16;

} // namespace

SettingsPrinterScreen::SettingsPrinterScreen(
    AppContext &context, ProviderTree &providers, SettingsPrinterScreenArg arg, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _arg(arg)
{
    QPointer<SettingsPrinterScreen> self(this);
    _bar = new SettingsBar({}, [self] {
        if (self) {
            if (Navigator *navigator = Navigator::of(self))
                navigator->pop();
        }
    });
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    _column->setSpacing(kPadding);
    // This stretch stays the last item: follow() inserts each row just before it, which keeps the
    // rows at the top of a tall page.
    _column->addStretch();
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_bar);
    layout->addWidget(scroll, 1);

    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &SettingsPrinterScreen::follow);
    // The window may turn wide or narrow without the page changing its size.
    connect(new WideWatcher(this), &WideWatcher::wideChanged, this, &SettingsPrinterScreen::reflow);
    followLanguage(this, [this] { _bar->setTitle(tr("Printer/s")); });
    follow();
}

QList<SettingsPrinter *> SettingsPrinterScreen::forms() const
{
    QList<SettingsPrinter *> shown;
    for (qint64 id : _ids)
        shown.append(_forms.value(id));
    return shown;
}

int SettingsPrinterScreen::formsPerRow() const
{
    int widest = 0;
    for (const SettingsPrinter *form : _forms)
        widest = qMax(widest, form->minimumSizeHint().width());
    // The page's padding at both sides, the gap between the forms and room
    // for the vertical scroll bar.
    constexpr int kScrollBar = 16;
    // A narrow window shows one form a row, as its rows stack their cards:
    // the window decides, whatever the page's own width.
    if (!WideWatcher::isWide(this))
        return 1;
    // With a widest form of 350, two need 700 + 48 + 16 = 764 and fit a page of 800; at 370 they
    // need 804 and go one a row. With no forms yet the answer is 2.
    return widest == 0 || 2 * widest + 3 * kPadding + kScrollBar <= width() ? 2 : 1;
}

void SettingsPrinterScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    reflow();
}

void SettingsPrinterScreen::reflow()
{
    const int perRow = formsPerRow();
    if (perRow == _perRow)
        return;
    _perRow = perRow;
    // follow() returns early on unchanged ids, so emptying _ids is what gets it past that check.
    _ids.clear(); // the rows are made again
    follow();
}

void SettingsPrinterScreen::follow()
{
    QList<qint64> ids;
    const QList<PrinterSettings> &printers = _providers.restaurant().printers();
    for (const PrinterSettings &printer : printers) {
        if (printer.id)
            ids.append(*printer.id);
    }
    // Only the ids and their order count: a change in a printer's settings leaves its form and row
    // alone.
    if (ids == _ids)
        return;
    // Forms of printers still listed move to the new rows; the others go
    // with their old row.
    for (auto it = _forms.begin(); it != _forms.end();) {
        if (ids.contains(it.key())) {
            it.value()->setParent(nullptr);
            ++it;
        } else {
            it = _forms.erase(it);
        }
    }
    for (SettingsRow *row : std::as_const(_rows)) {
        // deleteLater() waits for the event loop, so the old row is hidden and taken out of the
        // column now.
        row->hide();
        _column->removeWidget(row);
        row->deleteLater();
    }
    _rows.clear();
    for (qint64 id : std::as_const(ids)) {
        if (!_forms.contains(id)) {
            // turnOn reaches only the form of the printer the page was opened for, and only when
            // that form is made.
            const std::optional<bool> turnOn = id == _arg.id ? _arg.turnOn : std::nullopt;
            _forms.insert(id, new SettingsPrinter(_context, _providers, id, turnOn));
        }
    }
    // Measured after the new forms exist, as one of them may be the widest.
    if (width() > 0)
        _perRow = formsPerRow();
    for (int i = 0; i < ids.size(); i += _perRow) {
        QList<QWidget *> pair {_forms.value(ids.at(i))};
        if (_perRow == 2 && i + 1 < ids.size())
            pair.append(_forms.value(ids.at(i + 1)));
        auto *row = new SettingsRow(pair);
        _column->insertWidget(_column->count() - 1, row);
        _rows.append(row);
        // setParent(nullptr) hid the moved forms. They are shown once the row is their parent,
        // else they would open as windows of their own.
        for (QWidget *form : std::as_const(pair))
            form->show();
    }
    _ids = ids;
}

} // namespace quelby
