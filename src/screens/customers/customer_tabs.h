#pragma once

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QScrollArea;

namespace quelby {

// The sections of a customer's data that the card shows as tabs.
enum class CustomerTab { personal, addresses, fiscal };

// The key of a section ("personal", "addresses", "fiscal").
QString customerTabKey(CustomerTab tab);
// The name of a section key in the current language; "extra" is the
// additional-info section of the form, any other key the fallback name.
QString customerSectionName(const QString &key);

// The strip of the card's three section tabs, personal data first. Tapping a
// tab selects it and tells the card which page to show.
class CustomerTabs : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerTabs(QWidget *parent = nullptr);

    CustomerTab current() const { return _current; }
    void setCurrent(CustomerTab tab);
    QAbstractButton *tabButton(CustomerTab tab) const;
    // The sideways scrolling that holds the tabs when they do not fit.
    QScrollArea *scrollArea() const { return _scroll; }

signals:
    void currentChanged(CustomerTab tab);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();
    void showCurrent();

    QButtonGroup *_group;
    QScrollArea *_scroll = nullptr;
    CustomerTab _current = CustomerTab::personal;
};

} // namespace quelby
