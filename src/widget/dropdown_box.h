#pragma once

#include "dropdown_entry.h"

#include <QComboBox>

#include <optional>

namespace quelby {

// The chooser under the form dropdowns: a combo box over DropdownEntry
// values that shows a value only when an entry holds it, and reports picks
// by the user alone.
class DropdownBox : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int kValueRole = Qt::UserRole + 1;

    explicit DropdownBox(QWidget *parent = nullptr);

    void setEntries(const QList<DropdownEntry> &entries);
    const QList<DropdownEntry> &entries() const { return _entries; }
    // Chooses the entry that holds the value, or none.
    void setValue(const QVariant &value);
    // The chosen entry's value; invalid when none is chosen.
    QVariant value() const;
    // The text the closed chooser shows now.
    QString shownText() const;
    // That text as drawn in the chooser's width, with an ellipsis when cut.
    QString shownLabel() const;
    // The font it is drawn in: the chooser's, or smaller for a long text.
    QFont shownFont() const;
    void setPlaceholder(const QString &placeholder)
    {
        _placeholder = placeholder;
        update();
    }
    // The font of the open list; the closed chooser follows the style sheet.
    void setEntryFont(const QFont &font) { _entryFont = font; }
    QFont entryFont() const { return _entryFont.value_or(font()); }
    void setEntryColor(const QColor &color) { _entryColor = color; }
    QColor entryColor() const { return _entryColor; }

signals:
    void picked(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int textWidth() const;

    QList<DropdownEntry> _entries;
    QString _placeholder;
    QColor _entryColor;
    std::optional<QFont> _entryFont;
};

} // namespace quelby
