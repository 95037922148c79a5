#pragma once

#include "service/ServiceTransport.h"
#include "service/SignedInSession.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoroTask>

#include <optional>

class ImageRuns;
class PromptEngine;
class WorkbenchAccount;
class WorkbenchProduct;

// The services a tool's run needs: the seller's session, the plain picture
// downloads, the prompt engine, the image runs' shared state and the account
// to reload after a run, with the check every run starts with. What a check refuses is said through
// `toast`, which the page shows. Made with the tools (WorkbenchTools), as its child.
class RunServices : public QObject
{
    Q_OBJECT

public:
    // Every service call that needs the seller goes through `session`.
    RunServices(SignedInSession *session, ImageRuns &runs, WorkbenchAccount &account, const WorkbenchProduct &product,
                QObject *parent = nullptr);

    // The transport of plain picture downloads (no token).
    const ServiceTransport &transport() const { return m_transport; }
    // The prompt engine the tools ask; the shared one unless a test gives its own.
    PromptEngine &promptEngine() const;
    void usePromptEngine(PromptEngine &engine) { m_promptEngine = &engine; }
    WorkbenchAccount &account() const { return m_account; }
    ImageRuns &runs() const { return m_runs; }

    // The service client of the seller's session; nothing, after the toast
    // asking to sign in, when no one is signed in. Every tool starts its
    // service calls with it.
    std::optional<BackendClient> sessionClient();
    bool signedIn() const { return m_session && m_session->signedIn(); }
    // What the toast says when an action needs the seller signed in.
    static QString signInFirstText();
    // What the toast says when an image run is pressed while a collection is out.
    static QString collectionOutText();
    // What the toast says when a run is pressed while an image is being
    // made: "主图正在生成，请等生成完成后再试", naming the run under way
    // where it is known (主图, 详情页), else 图片.
    QString imageRunUnderWayText() const;
    // What an image run asks of the product's photos before it starts, and
    // how it asks for them: none (a SKU picture is its own reference),
    // "请先上传商品素材" (the main images) or "请先采集或上传商品素材" (the
    // poster, the detail set).
    enum class Photos { NotNeeded, Upload, CollectOrUpload };
    // Whether an image run may start, the one check every image run starts
    // with: nothing while an image run is under way (imageRunUnderWayText); else the
    // checks in their order, a collection out (collectionOutText: what the
    // run made would be for a product about to be replaced), the prompt
    // engine ("提示词引擎未就绪"), the photos as `photos` asks, the session
    // (signInFirstText), the first that fails shown as the toast; else the
    // session's service client.
    std::optional<BackendClient> imageRunClient(Photos photos);
    // Whether a run of the text service may start (the listing copy, the
    // detail plan): the part of the same check that is not about images,
    // nothing while an image run is under way (imageRunUnderWayText), a collection out
    // (collectionOutText: the text would be written for a product about to be
    // replaced), the session (signInFirstText); else the session's service
    // client.
    std::optional<BackendClient> textRunClient();
    // Whether a video run, single or batch, may start: it does not wait for
    // the image runs, but no more than they starts while a collection is out
    // (collectionOutText: its first frame and prompt would be taken from a
    // product about to be replaced); else the session (signInFirstText) and
    // the session's service client.
    std::optional<BackendClient> videoRunClient();
    // ImageRuns::finishRampRun, showing `failure` when the run failed; of a
    // result with no place any more (`kept` false) the caller says what it
    // has to (a paid picture that was not kept is told).
    bool finishRampRun(bool kept, bool failed, const QString &failure);

    // The till, which every run that spends points passes immediately before
    // its request is sent, with no co_await between this look and the send:
    // the checks above were made at the press, and what a run awaits after
    // it (its photos checked, its first frame drawn, its SKU picture
    // downloaded, its body made) gives a collection time to begin. True when
    // the request may go now: no collection is out (what it made would be for
    // a product being replaced, or land among results the collection
    // empties) and `resultHasPlace`, the run's own look (RunGuard) at the
    // product, the SKU pictures or the detail results it is made for, and at
    // its set run not stopped. Said to no one: a run refused here is dropped
    // without a spend and says what it has to (notSentText).
    //
    //     co_await services.replaceAnswered();
    //     if (!guard.alive() || !services.mayStillSend(guard.productPlaced()))
    //         co_return; // nothing sent, nothing spent
    //     auto sent = client.aiText(prompt);
    bool mayStillSend(bool resultHasPlace) const;
    // Awaited right before the till: while the seller is asked whether to
    // replace or leave the product open (ImageRuns::replaceAsked), a request
    // made ready meanwhile waits for the answer, so that "继续采集" finds it not
    // sent and "取消" lets it go. Done at once when nothing is asked. The
    // question box is modal over the page's window: the page does not go
    // while it is up.
    QCoro::Task<> replaceAnswered();
    // What a run refused at the till says: "正在采集商品，" (a collection is
    // out) or "商品已更换，" (its product has no place for it any more), then
    // `notMade` (主图, 活动海报…) and "未生成，未扣点数".
    QString notSentText(const QString &notMade) const;

signals:
    void toast(const QString &text);

private:
    // The start of every run's check but the videos': false while an image
    // run is under way (said: imageRunUnderWayText), else as collectionAllows.
    bool runMayStart();
    // False, said in the toast, while a collection is out: every run that
    // spends points asks it first.
    bool collectionAllows();

    QPointer<SignedInSession> m_session;
    ImageRuns &m_runs;
    WorkbenchAccount &m_account;
    const WorkbenchProduct &m_product;
    // Plain picture downloads, which carry no token.
    ServiceTransport m_transport;
    PromptEngine *m_promptEngine = nullptr;
};
