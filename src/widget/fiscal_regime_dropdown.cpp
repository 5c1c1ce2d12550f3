/*
 * Loads the regimes of a tax id asynchronously and turns them into dropdown entries. The
 * constructor and setTaxId each start load with a new request number, and load hands its result to
 * showRegimes. Language changes and setRegimeValue call showRegimes again with the stored list, so
 * neither needs a new request.
 */
#include "fiscal_regime_dropdown.h"

#include "follow_language.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"

#include <QLabel>
#include <QPointer>

namespace quelby {

// The base is built before _options, so its callbacks copy what they need from options before the
// move.
FiscalRegimeDropdown::FiscalRegimeDropdown(Options options, QWidget *parent)
    : FormDropdown({.value = QString(),
                       .label = tr("Fiscal regime"),
                       .left = options.left,
                       .top = 10,
                       .flex = 1,
                       .onChanged =
                           [onChanged = options.onChanged](const QVariant &picked) {
                               if (onChanged)
                                   onChanged(picked.toString());
                           },
                       .validator =
                           [validator = options.validator](const QVariant &value) {
                               return validator ? validator(value.toString()) : QString();
                           }},
        parent)
    , _options(std::move(options))
{
    followLanguage(this, [this] {
        if (caption())
            caption()->setText(tr("Fiscal regime"));
        showRegimes(_regimes);
    });
    fireAndForget(load(_options.taxId, ++_request), QStringLiteral("FiscalRegimeDropdown"));
}

void FiscalRegimeDropdown::setTaxId(const QString &taxId)
{
    if (taxId == _options.taxId)
        return;
    _options.taxId = taxId;
    fireAndForget(load(taxId, ++_request), QStringLiteral("FiscalRegimeDropdown"));
}

void FiscalRegimeDropdown::setRegimeValue(const QString &value)
{
    _options.value = value;
    showRegimes(_regimes);
}

QCoro::Task<> FiscalRegimeDropdown::load(QString taxId, quint64 request)
{
    // The widget may be destroyed while the request is awaited; the guarded pointer tells this
    // after resuming.
    QPointer<FiscalRegimeDropdown> self = this;
    QList<FiscalRegime> regimes;
    // An empty tax id has no regimes; no request goes out for it.
    if (!taxId.isEmpty() && _options.fetch) {
        showRegimes({}); // only the placeholder while the request runs
        try {
            const FiscalRegimeResponse answer = co_await _options.fetch(taxId);
            regimes = answer.items;
        } catch (const std::exception &e) {
            // A failed lookup leaves only the placeholder; nothing is shown.
            logd(QStringLiteral("FiscalRegimeDropdown: ") + QString::fromUtf8(e.what()));
        }
    }
    // The pointer is tested first because _request is a member. If request 1 is still waiting when
    // a new tax id starts request 2, the answer to 1 is dropped here without a signal.
    if (!self || request != _request)
        co_return;
    showRegimes(regimes);
    emit regimesLoaded();
}

void FiscalRegimeDropdown::showRegimes(const QList<FiscalRegime> &regimes)
{
    _regimes = regimes;
    QList<DropdownEntry> entries {{.value = QString(), .text = tr("Fiscal regime")}};
    // An empty value matches the placeholder entry. A value missing from the list shows the
    // placeholder too but stays in _options, so a later list that holds it can select it.
    bool listed = _options.value.isEmpty();
    for (const FiscalRegime &regime : regimes) {
        entries.append({.value = regime.value, .text = regime.name});
        listed = listed || regime.value == _options.value;
    }
    setItems(entries);
    // A stored regime shows once the list holds it.
    setValue(listed ? _options.value : QString());
}

} // namespace quelby
