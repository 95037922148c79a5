// File dialogs for tests: each kind answers from its own queue (an empty
// queue, or a queued nothing, is a cancelled dialog) and notes every request
// and the folder the dialog was shown in. A save answer naming a file that is
// there is asked about as the real dialogs ask (replaceAsked notes the path),
// answered from replaceAnswers; an empty queue keeps the file, and the save
// dialog comes back for the next save answer. Installs itself while it lives.
#pragma once

#include "core/FileDialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <optional>

class AnsweringDialogs final : public FileDialogs
{
public:
    AnsweringDialogs() { FileDialogs::setCurrent(this); }
    ~AnsweringDialogs() override { FileDialogs::setCurrent(nullptr); }

    QQueue<std::optional<QStringList>> openAnswers;
    QQueue<std::optional<QString>> saveAnswers;
    QQueue<std::optional<QString>> folderAnswers;
    QQueue<bool> replaceAnswers;
    QList<OpenRequest> openRequests;
    QList<SaveRequest> saveRequests;
    QList<FolderRequest> folderRequests;
    QStringList startFolders;
    QStringList replaceAsked;

    // How many dialogs were asked for, of every kind.
    int asked() const { return int(openRequests.size() + saveRequests.size() + folderRequests.size()); }

protected:
    std::optional<QStringList> askOpenFiles(const OpenRequest &request, const QString &startFolder) override
    {
        openRequests.append(request);
        startFolders.append(startFolder);
        return openAnswers.isEmpty() ? std::nullopt : openAnswers.dequeue();
    }
    std::optional<QString> askSaveFile(const SaveRequest &request, const QString &startFolder) override
    {
        saveRequests.append(request);
        startFolders.append(startFolder);
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
    }
    std::optional<QString> askFolder(const FolderRequest &request, const QString &startFolder) override
    {
        folderRequests.append(request);
        startFolders.append(startFolder);
        return folderAnswers.isEmpty() ? std::nullopt : folderAnswers.dequeue();
    }
    bool askReplace(const QString &path) override
    {
        replaceAsked.append(path);
        return !replaceAnswers.isEmpty() && replaceAnswers.dequeue();
    }
};
