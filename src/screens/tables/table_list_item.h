#pragma once

#include "screens/tables/table_look.h"
#include "widget/popup_frame.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace quelby {

struct TableActions;

// A table as a row of the list of a narrow window: its label, the order's
// code, and a column with the reservation and the invited guest. It shows the
// same states as a box and does the same on a tap; in menu form it opens the
// menu under itself.
class TableListItem : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinHeight = 48;

    TableListItem(
        const PosTable &table, std::shared_ptr<const TableActions> actions, QWidget *parent = nullptr);
    ~TableListItem() override;

    const PosTable &table() const { return _table; }
    const TableLook &look() const { return _look; }
    bool setLook(const TableLook &look);

    // None in menu form.
    QColor fillColor() const;
    QColor labelColor() const;
    QColor codeColor() const;
    QLabel *labelText() const { return _label; }
    // The code beside the label; hidden when the column shows it or there is none.
    QLabel *codeText() const { return _code; }
    // The texts of the column, top to bottom; empty when it is hidden.
    QStringList columnTexts() const;
    PopupFrame *menu() const { return _menu; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();

    PosTable _table;
    std::shared_ptr<const TableActions> _actions;
    TableLook _look;
    bool _lookSet = false;
    QLabel *_label;
    QLabel *_code;
    QWidget *_column;
    QLabel *_columnCode;
    QLabel *_times;
    QLabel *_name;
    QLabel *_invitation;
    QLabel *_timesIcon;
    QLabel *_invitationIcon;
    QWidget *_timesLine = nullptr;
    QWidget *_invitationLine = nullptr;
    QPointer<PopupFrame> _menu;
};

} // namespace quelby
