#pragma once

#include <QJsonValue>
#include <QString>
#include <QUrl>

// The pure rules of the client's own update check: which key turns the update
// framework on, the request URL, how the reply's members are read and which
// download links may be opened.
namespace UpdateCheck {

// The value of the "platform" query item: the platform this client runs on.
QString platformName();

// Whether `key` is a usable public update-signing key: not empty once white
// space is trimmed, and not a placeholder (containing "replace" or "your-" in
// any letter case).
bool isUsablePublicKey(const QString &key);

// `endpoint` with its query replaced by platform, version and build, in that
// order; an invalid URL when the endpoint is not a valid URL.
QUrl requestUrl(const QUrl &endpoint, const QString &version, const QString &build);

// Whether the automatic check is due: more than a day (86,400 s, strictly)
// since the last one started. Times in seconds since 1970; a clock set back
// makes no check due until it passes the stored time by a day.
bool automaticCheckDue(double nowSeconds, double lastSeconds);

// A reply member read as a flag: JSON true, or the number 1; anything else,
// including a missing member and the text "true", is false.
bool flag(const QJsonValue &value);

// A reply member's text form: a text unchanged; a number as its decimal text
// (TextRules::numberText: "42", "1.5"); true and false as "1" and "0"; a missing member
// or null as the empty text; an array or object as compact JSON.
QString text(const QJsonValue &value);

// The download link of an update reply, when it may be opened: an http or
// https URL with a host. Anything else (file:, javascript:, a relative path, a
// text that is no URL) gives an invalid URL, and nothing is opened.
QUrl openableDownloadUrl(const QString &link);

}
