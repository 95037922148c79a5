#pragma once

#include <QString>

#include <functional>

// Asks the desktop's file manager (org.freedesktop.FileManager1 on the session
// bus) to open a window with the file at `path` selected. When there is no
// session bus or the call fails, `fallback` runs instead (for example opening
// the folder). Returns at once; the answer is handled on the main thread.
void revealInFileManager(const QString &path, std::function<void()> fallback);
