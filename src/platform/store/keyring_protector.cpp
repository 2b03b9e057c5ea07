/*
 * Seals and opens the store's bytes with a random key kept in the user's keyring under a service
 * and key name. Both directions fetch the key through _readKey on each call instead of caching it.
 * Sealing makes and stores a key when there is none; opening fails instead, since a new key could
 * not open old data. Keyring work runs as QtKeychain jobs wrapped in coroutines, so it needs a
 * running Qt event loop, and failures are sorted into ProtectorError causes.
 */
#include "platform/store/keyring_protector.h"

#include "platform/async/completion.h"
#include "platform/store/sealed_box.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QTimer>

#include <memory>

namespace zuvo::platform::store {

namespace {

using Cause = ProtectorError::Cause;

struct _JobOutcome {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QByteArray data;
};

// Deletion waits for the event loop, so a job is not destroyed while its own code may still be on
// the stack.
struct _DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <class Job>
using _JobPtr = std::unique_ptr<Job, _DeleteLater>;

template <class Job>
_JobPtr<Job> _makeJob(const std::string& service, const std::string& keyName) {
    _JobPtr<Job> job(new Job(QString::fromStdString(service)));
    // The smart pointer must be the only owner: a job that deleted itself after finishing could
    // leave it dangling, as the coroutine resumes later.
    job->setAutoDelete(false);
    // Never keep the key in a plain settings file when no keyring is there.
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(keyName));
    return job;
}

/// Starts the job and resumes once it finished. The result is taken at once; the waiting
/// coroutine resumes from the event loop, outside the keychain library's own call stack.
template <class Job>
QCoro::Task<_JobOutcome> _run(_JobPtr<Job> job) {
    auto done = std::make_shared<async::Completion<_JobOutcome>>();
    // Connected before the start so that a quick finish is not missed. The handler shares
    // ownership of the completion with this coroutine, and only a successful read carries data
    // over.
    QObject::connect(job.get(), &QKeychain::Job::finished, [done](QKeychain::Job* finished) {
        _JobOutcome outcome{finished->error(), finished->errorString(), {}};
        if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>) {
            if (outcome.error == QKeychain::NoError) {
                outcome.data = static_cast<QKeychain::ReadPasswordJob*>(finished)->binaryData();
            }
        }
        QTimer::singleShot(0, [done, outcome = std::move(outcome)]() mutable { done->setValue(std::move(outcome)); });
    });
    job->start();
    co_return co_await *done;
}

// The `doing` phrase completes the message, as in "the keyring failed while reading the store key:
// ...".
[[noreturn]] void _throwKeyringError(const _JobOutcome& outcome, const char* doing) {
    const std::string detail = outcome.errorString.toStdString();
    switch (outcome.error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        throw ProtectorError(Cause::NoKeyring, std::string("no Secret Service keyring is available while ") +
                                                   doing + ": " + detail);
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        throw ProtectorError(Cause::KeyringLocked,
                             std::string("the keyring is locked or refused access while ") + doing + ": " + detail);
    default:
        // Without a session bus or keyring service the library reports a plain D-Bus failure.
        if (outcome.errorString.contains("connect", Qt::CaseInsensitive) ||
            outcome.errorString.contains("not provided", Qt::CaseInsensitive)) {
            throw ProtectorError(Cause::NoKeyring, std::string("no Secret Service keyring can be reached while ") +
                                                       doing + ": " + detail);
        }
        throw ProtectorError(Cause::Other, std::string("the keyring failed while ") + doing + ": " + detail);
    }
}

enum class _CollectionState { Unlocked, Locked, Absent };

/// Whether the keyring's default collection (where new secrets go) exists and is locked. A locked
/// collection hides its items, so a missing key may only mean "locked".
QCoro::Task<_CollectionState> _defaultCollectionState() {
    auto call = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets/aliases/default",
                                               "org.freedesktop.DBus.Properties", "Get");
    call << QString("org.freedesktop.Secret.Collection") << QString("Locked");
    // The asynchronous call keeps the event loop free while the keyring answers. The watcher
    // belongs to the coroutine, so it outlives the wait for the reply.
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(QDBusConnection::sessionBus().asyncCall(call));
    auto done = std::make_shared<async::Completion<QDBusMessage>>();
    QObject::connect(watcher.get(), &QDBusPendingCallWatcher::finished, [done](QDBusPendingCallWatcher* finished) {
        QDBusMessage reply = finished->reply();
        QTimer::singleShot(0, [done, reply] { done->setValue(reply); });
    });
    const QDBusMessage reply = co_await *done;
    // An error reply counts as absent, whether the alias leads to no collection or the service
    // cannot be reached.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return _CollectionState::Absent;
    const bool locked = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
    co_return locked ? _CollectionState::Locked : _CollectionState::Unlocked;
}

} // namespace

KeyringProtector::KeyringProtector(std::string keyName, std::string service)
    : _keyName(std::move(keyName)), _service(std::move(service)) {}

QCoro::Task<std::optional<crypto::Bytes>> KeyringProtector::_readKey() {
    auto outcome = co_await _run(_makeJob<QKeychain::ReadPasswordJob>(_service, _keyName));
    // A missing entry alone does not prove that there is no key. Only an unlocked default
    // collection gives nullopt; otherwise protect would make a new key while the old one was
    // merely hidden, and data sealed earlier would not open with it.
    if (outcome.error == QKeychain::EntryNotFound) {
        switch (co_await _defaultCollectionState()) {
        case _CollectionState::Locked:
            throw ProtectorError(Cause::KeyringLocked, "the keyring is locked; unlock it to use the secure store");
        case _CollectionState::Absent:
            throw ProtectorError(Cause::NoKeyring,
                                 "the Secret Service has no default keyring to keep the secure store key in");
        case _CollectionState::Unlocked:
            co_return std::nullopt;
        }
    }
    if (outcome.error != QKeychain::NoError) _throwKeyringError(outcome, "reading the store key");
    crypto::Bytes key(outcome.data.begin(), outcome.data.end());
    crypto::wipe(std::span(reinterpret_cast<uint8_t*>(outcome.data.data()), static_cast<size_t>(outcome.data.size())));
    // Both callers pass the key straight on to sealing or opening, so a wrong length is stopped
    // here. The keyring entry itself is left as it was.
    if (key.size() != kSealKeyLength) {
        crypto::wipe(key);
        throw ProtectorError(Cause::WrongKey, "the keyring entry \"" + _keyName + "\" of \"" + _service +
                                                  "\" is not a 256-bit key");
    }
    co_return key;
}

QCoro::Task<> KeyringProtector::_writeKey(crypto::Bytes key) {
    auto job = _makeJob<QKeychain::WritePasswordJob>(_service, _keyName);
    job->setBinaryData(QByteArray(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size())));
    // Wipes the copy this call received by value; the caller still has its own key to seal with.
    crypto::wipe(key);
    auto outcome = co_await _run(std::move(job));
    if (outcome.error != QKeychain::NoError) _throwKeyringError(outcome, "storing a new store key");
}

QCoro::Task<crypto::Bytes> KeyringProtector::protect(crypto::Bytes plain) {
    auto key = co_await _readKey();
    if (!key) {
        // The new key is stored before anything is sealed with it. If storing fails, the exception
        // ends the call, so no sealed bytes are returned whose key was never kept.
        key = crypto::randomBytes(kSealKeyLength);
        co_await _writeKey(*key);
    }
    auto sealed = sealWithKey(*key, plain);
    crypto::wipe(*key);
    co_return sealed;
}

QCoro::Task<crypto::Bytes> KeyringProtector::unprotect(crypto::Bytes sealed) {
    auto key = co_await _readKey();
    if (!key) {
        throw ProtectorError(Cause::KeyMissing, "the keyring holds no key \"" + _keyName + "\" for \"" + _service +
                                                    "\", so the existing secure store file cannot be opened");
    }
    // An empty result means the bytes did not open under this key. It is examined only after the
    // wipe, so both outcomes pass through the wipe first.
    auto plain = openWithKey(*key, sealed);
    crypto::wipe(*key);
    if (!plain) {
        throw ProtectorError(Cause::WrongKey,
                             "the secure store file cannot be decrypted with the keyring's key (wrong key or damaged file)");
    }
    co_return std::move(*plain);
}

QCoro::Task<> KeyringProtector::forgetKey() {
    auto outcome = co_await _run(_makeJob<QKeychain::DeletePasswordJob>(_service, _keyName));
    // A missing entry counts as success, so forgetting twice is no error. Afterwards, with the
    // keyring unlocked, opening older data gives KeyMissing until protect makes a new key, and
    // WrongKey from then on.
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) {
        _throwKeyringError(outcome, "removing the store key");
    }
}

} // namespace zuvo::platform::store
