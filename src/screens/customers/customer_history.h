#pragma once

#include <QCoroTask>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace quelby {

class ProviderTree;
class WideWatcher;

// The account block of a customer: the sum of the customer's paid bills held
// on this terminal and the personal discount. It loads once, when created.
class CustomerHistory : public QWidget
{
    Q_OBJECT
public:
    CustomerHistory(ProviderTree &providers, QString clientId, std::optional<double> personalDiscount = {},
        QWidget *parent = nullptr);

    bool loading() const { return _loading; }
    const std::optional<QVariantMap> &accountTotals() const { return _totals; }
    // The texts shown now, top to bottom (for checks).
    QStringList shownTexts() const;

signals:
    void loaded();

protected:
    bool event(QEvent *event) override;

private:
    QCoro::Task<> loadClientHistory();
    void rebuild();
    void applyShown();

    ProviderTree &_providers;
    QString _clientId;
    std::optional<double> _personalDiscount;
    bool _loading = false;
    std::optional<QVariantMap> _totals;
    WideWatcher *_wide;
    QWidget *_content = nullptr;
    bool _shown = true; // false: nothing to show in a narrow window
};

} // namespace quelby
