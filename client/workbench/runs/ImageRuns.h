#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What every image generation of the workbench shares: the one `generating`
// flag (one image run at a time, whichever tool started it) and its progress
// from 0 to 100. While one image is made, a ramp moves the progress up in
// small random steps, never past 92, until the run ends. Both are read-only
// to views; the runs set them.
class ImageRuns : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The image runs belong to the workbench page.")

    Q_PROPERTY(bool generating READ generating NOTIFY generatingChanged)
    Q_PROPERTY(double genProgress READ genProgress NOTIFY genProgressChanged)

public:
    explicit ImageRuns(QObject *parent = nullptr);
    ~ImageRuns() override;

    bool generating() const { return m_generating; }
    double genProgress() const { return m_genProgress; }
    // Each stores the value and announces it, also when it is unchanged.
    void setGenerating(bool value);
    void setGenProgress(double value);

    // The ramp of a one-image run: from 0, while `generating`.
    void startProgressRamp();
    void stopProgressRamp();
    // Ends a one-image run that set `generating` and started the ramp: stops
    // both, then gives true (progress 100) when the result may be stored.
    // False with progress 0 when it failed or has no place any more (`kept` false).
    bool finishRampRun(bool kept, bool failed);

    // The image runs that work for the product open at their start.
    enum class SetRun { WholeSet, DetailSet, OneMainImage };
    // Starts a set run: gives its number, which stays the run under way
    // (setRunCurrent) until it ends (endSetRun) or is stopped (takeSetRun).
    quint64 beginSetRun(SetRun kind);
    bool setRunCurrent(quint64 run) const { return m_setRun == run; }
    void endSetRun() { m_setRun = 0; }
    // The kind of the set run under way; nothing when none runs.
    std::optional<SetRun> setRunUnderWay() const
    {
        return m_setRun == 0 ? std::nullopt : std::optional<SetRun>(m_setRunKind);
    }
    // Ends the set run under way and gives its kind; nothing when none runs.
    std::optional<SetRun> takeSetRun();

    // True while a product-link collection is out, as the page says: no run
    // that spends points starts then (RunServices' checks), since the product
    // it would be made for is about to be replaced and the SKU and detail
    // results emptied.
    bool collectionOut() const { return m_collectionOut; }
    void setCollectionOut(bool value)
    {
        if (value == m_collectionOut)
            return;
        m_collectionOut = value;
        emit collectionOutChanged();
    }
    // True while the page asks the seller whether to replace or leave the
    // product open (a collection, another row): the question box runs the
    // event loop, and a request made ready meanwhile waits for the answer
    // (RunServices::replaceAnswered) before it looks at the till.
    bool replaceAsked() const { return m_replaceAsked; }
    void setReplaceAsked(bool value);
    // Held by the page from before it asks until what the answer does is
    // done (a collection sent out, another product open): a request that
    // waited for the answer then finds the till as the answer left it.
    class ReplaceQuestion
    {
    public:
        explicit ReplaceQuestion(ImageRuns &runs) : m_runs(&runs) { runs.setReplaceAsked(true); }
        ~ReplaceQuestion()
        {
            if (m_runs)
                m_runs->setReplaceAsked(false);
        }
        ReplaceQuestion(const ReplaceQuestion &) = delete;
        ReplaceQuestion &operator=(const ReplaceQuestion &) = delete;

    private:
        QPointer<ImageRuns> m_runs;
    };

signals:
    void generatingChanged();
    void genProgressChanged();
    void replaceAskedChanged();
    void collectionOutChanged();

private:
    bool m_generating = false;
    double m_genProgress = 0.0;
    QPointer<QTimer> m_progressTimer;
    // The set run under way (0: none) and which kind it is.
    quint64 m_setRun = 0;
    SetRun m_setRunKind = SetRun::WholeSet;
    quint64 m_setRunsStarted = 0;
    bool m_collectionOut = false;
    bool m_replaceAsked = false;
};
