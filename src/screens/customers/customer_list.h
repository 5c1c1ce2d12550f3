#pragma once

#include "stores/customer_search.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListView;
class QPropertyAnimation;
class QStackedLayout;
class QToolButton;

namespace quelby {

class NoData;
class OrderProvider;
class ProviderTree;
class SmallButton;
class WideWatcher;

// The search field of the customer list. A search runs 500 ms after the
// last change of the text; the clear button searches the empty text at once.
class CustomerSearchForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 500;

    struct Options
    {
        std::function<void(const QString &search)> onSearch {};
        // Called with true by the back arrow: fold the list away.
        std::function<void(bool collapse)> onListToggle {};
    };
    explicit CustomerSearchForm(Options options, QWidget *parent = nullptr);

    QLineEdit *field() const { return _field; }
    QToolButton *clearButton() const { return _clear; }
    QToolButton *backButton() const { return _back; }
    const QTimer &debounceTimer() const { return _debounce; }

private:
    void setValue(const QString &text);
    void clear();

    Options _options;
    QString _searchText;
    QTimer _debounce;
    QLineEdit *_field;
    QToolButton *_clear;
    QToolButton *_back;
    WideWatcher *_wide;
};

// The rows of the customer list: each customer with the name of their group
// and whether they are the selected or the order's customer.
class CustomerListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { GroupRole = Qt::UserRole + 1, SelectedRole, BoundRole, IdRole };
    using QAbstractListModel::QAbstractListModel;

    void setClients(QList<CustomerListEntry> clients);
    const QList<CustomerListEntry> &clients() const { return _clients; }
    void setGroupNames(QMap<qint64, QString> names);
    void setMarks(const QString &selectedId, const QString &boundId);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<CustomerListEntry> _clients;
    QMap<qint64, QString> _groupNames;
    QString _selected;
    QString _bound;
};

// One row of the customer list, 40 pixels high: the customer's name, a small
// white tag with their group, and a check mark when the customer is the
// order's; light mint while selected. Drawn, not a widget per row.
class CustomerItem : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The first half of the order screen's customer tab: the search, "New
// customer" and the customers that match. It never changes the order; it
// reports the picked customer and asks for the new-customer form.
class CustomerList : public QWidget
{
    Q_OBJECT
public:
    // Folding and unfolding change the list's width over this time.
    static constexpr int kFoldMs = 200;

    struct Options
    {
        QString selectedClientId {};
        // Only the search button is shown.
        bool collapsed = false;
        // The new-customer form is open: the search button is disabled.
        bool newMode = false;
        // The order's customer cannot be changed: the search button is disabled.
        bool customerFixed = false;
        std::function<void(const QString &clientId)> onSelected {};
        std::function<void(bool collapse)> onListToggle {};
        std::function<void(bool on, const QString &text)> onNewMode {};
    };
    CustomerList(ProviderTree &providers, OrderProvider &engine, Options options, QWidget *parent = nullptr);

    void setSelectedClientId(const QString &clientId);
    void setCollapsed(bool collapsed);
    void setNewMode(bool newMode);
    void setCustomerFixed(bool fixed);

    // What the list was given, with the values set since.
    const Options &options() const { return _options; }
    // The width of the folded list: its search button and the margins.
    int foldedWidth() const;
    QPropertyAnimation *foldAnimation() const { return _fold; }
    const QList<CustomerListEntry> &clients() const { return _model->clients(); }
    const QString &unmatchedSearch() const { return _unmatchedSearch; }
    bool isLoading() const { return _loading > 0; }
    CustomerSearchForm *searchForm() const { return _search; }
    QToolButton *searchButton() const { return _searchButton; }
    SmallButton *newButton() const { return _newButton; }
    SmallButton *addNewButton() const { return _addNew; }
    NoData *noData() const { return _noData; }
    QListView *view() const { return _view; }

signals:
    // A load of the customers for `search` begins.
    void loadStarted(const QString &search);
    void loadFinished();

private:
    QCoro::Task<> loadClients(QString search);
    void refresh();
    void animateFold(int fromWidth);
    void refreshMarks();
    void newCustomer();

    ProviderTree &_providers;
    OrderProvider &_engine;
    Options _options;
    CustomerListModel *_model;
    QString _unmatchedSearch;
    int _loading = 0;
    QStackedLayout *_modes;
    QToolButton *_searchButton;
    QWidget *_expanded;
    CustomerSearchForm *_search = nullptr;
    SmallButton *_newButton;
    QStackedLayout *_results;
    QListView *_view;
    NoData *_noData;
    SmallButton *_addNew;
    QPropertyAnimation *_fold;
};

} // namespace quelby
