#pragma once

#include "screens/settings/settings_printer_screen_arg.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace quelby {

class AppContext;
class ProviderTree;
class SettingsBar;
class SettingsPrinter;
class SettingsRow;

// "/settings-printer": the form of every configured printer, two to a row,
// following the printer list as forms store and delete. Each form keeps its
// own printer and state when the list changes around it.
class SettingsPrinterScreen : public QWidget
{
    Q_OBJECT
public:
    SettingsPrinterScreen(AppContext &context, ProviderTree &providers, SettingsPrinterScreenArg arg,
        QWidget *parent = nullptr);

    SettingsBar *bar() const { return _bar; }
    // The forms in the order shown.
    QList<SettingsPrinter *> forms() const;
    SettingsPrinter *formOf(qint64 id) const { return _forms.value(id); }
    // The rows in the order shown.
    const QList<SettingsRow *> &rows() const { return _rows; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();
    // Makes the rows again when the count of forms a row changes.
    void reflow();
    // Two forms side by side when the page has room for them, else one a
    // row, so that the page never scrolls sideways (800x600).
    int formsPerRow() const;

    AppContext &_context;
    ProviderTree &_providers;
    SettingsPrinterScreenArg _arg;
    SettingsBar *_bar;
    QVBoxLayout *_column;
    QList<qint64> _ids;
    QHash<qint64, SettingsPrinter *> _forms;
    QList<SettingsRow *> _rows;
    int _perRow = 2;
};

} // namespace quelby
