#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QCoroTask>
#include <optional>

// The phone number and password kept for the next sign-in.
struct RememberedLogin
{
    QString phone;
    QString password;
};

// The session store. It holds nothing in memory: every question reads the
// session file again, so any number of AuthStore values agree.
//
// Session file: "backend-session.json" in the client's folder
// (maveloSupportDirectory()), a JSON object {"expiresAt", "token", "user"}
// written pretty-printed with sorted keys, atomically, mode 0600. The session
// members are synchronous; every file failure is silent.
//
// Remembered sign-in: one Secret Service item (service "com.mavelo.ai.client",
// account "remember-login") holding compact JSON {"phone", "password"}, reached
// through QtKeychain without its plain-text fallback. Keychain jobs are
// asynchronous, so these members are QCoro tasks to await on the main thread;
// each job is given up after keychainTimeoutMs. When no Secret Service answers,
// nothing is remembered and nothing is written anywhere else. The tasks need no
// AuthStore value to outlive them, and a task that nobody awaits runs to its
// end on its own.
class AuthStore
{
public:
    AuthStore() = default;

    // The session file's object; nothing when there is no client folder or the
    // file is missing, unreadable, not JSON or not an object.
    std::optional<QJsonObject> read() const;

    // Replaces the session file whole with {"expiresAt": expiresAt,
    // "token": token, "user": user}; an undefined `user` is stored as null.
    void write(const QString &token, const QString &expiresAt, const QJsonValue &user = QJsonValue()) const;

    // Removes the session file; a missing file is no failure.
    void clear() const;

    // read()'s "token" when it is a text, else empty. Signed in = not empty.
    QString token() const;

    // The session file's path, absent when there is no client folder.
    static std::optional<QString> sessionFilePath();

    // Replaces the remembered sign-in with this pair, in one keychain job.
    QCoro::Task<> saveRemembered(QString phone, QString password) const;
    // The remembered pair; nothing when there is none, the Secret Service
    // fails or does not answer in time, or the item is damaged (not a JSON
    // object, or "phone"/"password" missing, empty or not texts).
    QCoro::Task<std::optional<RememberedLogin>> readRemembered() const;
    // Deletes the remembered sign-in; no item is no failure.
    QCoro::Task<> clearRemembered() const;

    static constexpr int keychainTimeoutMs = 20000;
    static constexpr char keychainService[] = "com.mavelo.ai.client";
    static constexpr char keychainAccount[] = "remember-login";
};
