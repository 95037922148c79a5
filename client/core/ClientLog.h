#pragma once

#include <QString>
#include <optional>

// The client's own folder "映岚AI" below the user's data folder ($XDG_DATA_HOME),
// created on demand. Absent only when the platform names no data folder; a
// folder that cannot be created is still returned (later writes then fail).
std::optional<QString> maveloSupportDirectory();

// The path of "logs/mavelo-client.log" in the client's folder; creates "logs"
// on demand but not the file. Absent when there is no client folder.
std::optional<QString> maveloLogFilePath();

// Appends "[<UTC time>Z] <event>\n" to the client log. Safe from any thread:
// each entry reaches the file whole. Never reports a failure.
void maveloAppendLog(const QString &event);

// A text from outside (a service message, an error text) made safe for one log
// line: carriage returns and line feeds become spaces.
QString maveloLogText(const QString &text);

// The machine field of uname(2), e.g. "x86_64".
QString machineHardwareName();

// The operating system's human-readable name and version.
QString maveloSystemVersion();
