/*
 * Shows the state of SyncProvider on one tile and starts a settings download from it. Nothing is
 * stored here: refresh() reads the provider anew on its changed signal and on a language change,
 * and rebuilds the label, error line, end mark and action together.
 */
#include "screens/functions/functions_sync.h"

#include "helpers/async.h"
#include "l10n/app_localizations.h"
#include "providers/provider_tree.h"
#include "screens/functions/function_item.h"
#include "sync/sync_provider.h"
#include "widget/follow_language.h"
#include "widget/theme.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

FunctionsSync::FunctionsSync(ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _title(Theme::label(QString(), 18, Theme::text))
    , _tile(new FunctionItem({.icon = u"sync"_s}))
{
    _title->setFont(Theme::font(18, QFont::Bold));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(_title);
    layout->addWidget(_tile);
    connect(&providers.sync(), &SyncProvider::changed, this, &FunctionsSync::refresh);
    followLanguage(this, [this] { refresh(); });
}

void FunctionsSync::refresh()
{
    const SyncProvider &sync = _providers.sync();
    _title->setText(tr("Sync settings"));
    _tile->setLabel(tr("Sync settings"));
    _tile->setIconLook(u"sync"_s, std::nullopt, sync.isOnline() ? 1.0 : 0.5);

    QString error;
    // A synchronisation error hides a server error, so at most one text shows. An empty text here
    // also means no warning mark on that account.
    if (!sync.syncError().isEmpty()) {
        error = sync.syncError() == u"database_error"_s
            ? tr("An error occured while recieving data")
            : tr("Sorry, we have a technical problems right now. Please come back a bit later.");
    } else if (!sync.serverError().isEmpty()) {
        error = AppLocalizations::current().networkError(sync.serverError());
    }
    _tile->setSecondLine(error);

    // A running download outranks a warning, so an old error's text can stand beside the busy
    // mark. Being offline warns even without an error text.
    if (sync.isSyncing())
        _tile->setEndMark(FunctionItem::EndMark::busy);
    else if (!sync.isOnline() || !error.isEmpty())
        _tile->setEndMark(FunctionItem::EndMark::warning);
    else
        _tile->setEndMark(FunctionItem::EndMark::none);

    SyncProvider *engine = &_providers.sync();
    if (sync.isOnline() && !sync.isSyncing())
        _tile->setAction([engine] {
            // The engine is passed as a parameter because a coroutine keeps its parameters in its
            // own frame, whereas a lambda's captures would die with the lambda object at the first
            // suspension.
            const auto download = [](SyncProvider *engine) -> QCoro::Task<> { co_await engine->syncSettings(); };
            fireAndForget(download(engine), u"FunctionsSync syncSettings"_s);
        });
    else
        _tile->setAction({});
}

} // namespace quelby
