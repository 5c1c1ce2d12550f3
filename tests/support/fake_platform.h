/*
 * Gives a test in-memory versions of the services an AppContext works with: sound, network,
 * package data, directories, links, wake lock and maps. FakePlatform creates one of each, keeps a
 * plain pointer to it and hands ownership to its context. Code under test goes through the
 * context, while the test uses the pointers to set an answer beforehand or to read what was
 * recorded afterwards. Both sides share the same objects, so a changed public field counts from
 * the next call on.
 */
#pragma once

#include "services/app_context.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace quelby::test {

class FakeSoundPlayer final : public SoundPlayer
{
public:
    void play(const QString &name) override { played.append(name); }
    QStringList played;
};

class FakeNetworkInfo final : public NetworkInfo
{
public:
    QString wifiAddress() const override { return address; }
    QString address = QStringLiteral("127.0.0.1");
};

class FakePackageInfo final : public PackageInfo
{
public:
    QString appName() const override { return name; }
    QString version() const override { return versionText; }
    QString buildNumber() const override { return build; }
    QString name = QStringLiteral("QuelbyPOS");
    QString versionText = QStringLiteral("1.0.0");
    QString build = QStringLiteral("1");
};

class FakeDirectories final : public AppDirectories
{
public:
    // Inside the parentheses each name means the parameter, which hides the member of the same
    // name, so the strings passed in are what gets moved.
    FakeDirectories(QString documents, QString support)
        : documents(std::move(documents))
        , support(std::move(support))
    { }
    QString documentsPath() const override { return documents; }
    QString supportPath() const override { return support; }
    QString documents;
    QString support;
};

class FakeUrlLauncher final : public UrlLauncher
{
public:
    bool openUrl(const QUrl &url) override
    {
        // Recorded before answering, so a link is listed even when `answer` is false.
        opened.append(url);
        return answer;
    }
    QList<QUrl> opened;
    bool answer = true;
};

// Records each map picture asked for and answers with `picture` (empty: the
// map stays blank); with `fail` the fetch throws.
class FakeMapImages final : public MapImageService
{
public:
    QCoro::Task<QByteArray> fetchMap(StaticMapRequest request) override
    {
        // Noted before the failure check, so a failed fetch counts as a request too. Since this is
        // a coroutine, the exception reaches the caller when it awaits the task, not at the call
        // itself.
        requests.append(request);
        if (fail)
            throw std::runtime_error("no map");
        co_return picture;
    }
    QList<StaticMapRequest> requests;
    QByteArray picture;
    bool fail = false;
};

class FakeWakeLock final : public WakeLock
{
public:
    void enable() override
    {
        // Counts calls, not changes of state: enable, enable, disable leaves the count at 2 and
        // `enabled` false.
        ++enableCalls;
        enabled = true;
    }
    void disable() override { enabled = false; }
    bool isEnabled() const override { return enabled; }
    int enableCalls = 0;
    bool enabled = false;
};

// An application context whose platform services are all fakes, the
// directories being the given ones; the fakes stay reachable for checks.
class FakePlatform
{
public:
    FakePlatform(const QString &documents, const QString &support)
    {
        auto soundFake = std::make_unique<FakeSoundPlayer>();
        auto networkFake = std::make_unique<FakeNetworkInfo>();
        auto packageFake = std::make_unique<FakePackageInfo>();
        auto directoriesFake = std::make_unique<FakeDirectories>(documents, support);
        auto urlsFake = std::make_unique<FakeUrlLauncher>();
        auto wakeLockFake = std::make_unique<FakeWakeLock>();
        auto mapsFake = std::make_unique<FakeMapImages>();
        // The pointers have to be taken before the moves below, which leave the local unique_ptrs
        // null. They own nothing and are valid only as long as the objects handed to the context
        // live.
        sound = soundFake.get();
        network = networkFake.get();
        package = packageFake.get();
        directories = directoriesFake.get();
        urls = urlsFake.get();
        wakeLock = wakeLockFake.get();
        maps = mapsFake.get();
        context.registerSoundPlayer(std::move(soundFake));
        context.registerNetworkInfo(std::move(networkFake));
        context.registerPackageInfo(std::move(packageFake));
        context.registerDirectories(std::move(directoriesFake));
        context.registerUrlLauncher(std::move(urlsFake));
        context.registerWakeLock(std::move(wakeLockFake));
        context.registerMapImages(std::move(mapsFake));
    }

    AppContext context;
    FakeSoundPlayer *sound;
    FakeNetworkInfo *network;
    FakePackageInfo *package;
    FakeDirectories *directories;
    FakeUrlLauncher *urls;
    FakeWakeLock *wakeLock;
    FakeMapImages *maps;
};

} // namespace quelby::test
