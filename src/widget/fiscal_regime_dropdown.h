#pragma once

#include "form_dropdown.h"
#include "models/api/fiscal_regime_response.h"

#include <QCoroTask>

namespace quelby {

// The chooser of the customer's fiscal regime in the e-invoicing mode. It
// fetches the regimes of the tax id itself (only the latest request counts)
// and lists them after the placeholder "Fiscal regime".
class FiscalRegimeDropdown : public FormDropdown
{
    Q_OBJECT
public:
    // The regime lookup of the server, given by the caller.
    using Fetch = std::function<QCoro::Task<FiscalRegimeResponse>(const QString &taxId)>;

    struct Options
    {
        QString taxId {};
        QString value {};
        int left = 0;
        std::function<void(const QString &)> onChanged {};
        std::function<QString(const QString &)> validator {};
        Fetch fetch {};
    };

    explicit FiscalRegimeDropdown(Options options, QWidget *parent = nullptr);

    // A new tax id starts a new request; the same one does nothing.
    void setTaxId(const QString &taxId);
    void setRegimeValue(const QString &value);
    // The regimes listed now, in the server's order.
    const QList<FiscalRegime> &regimes() const { return _regimes; }

signals:
    // After each request has ended and its answer (or none) is shown.
    void regimesLoaded();

private:
    QCoro::Task<> load(QString taxId, quint64 request);
    void showRegimes(const QList<FiscalRegime> &regimes);

    Options _options;
    QList<FiscalRegime> _regimes;
    quint64 _request = 0;
};

} // namespace quelby
