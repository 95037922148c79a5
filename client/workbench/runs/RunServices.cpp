#include "workbench/runs/RunServices.h"

#include "prompt/PromptEngine.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/runs/ImageRuns.h"

#include <QCoroSignal>

RunServices::RunServices(SignedInSession *session, ImageRuns &runs, WorkbenchAccount &account,
                         const WorkbenchProduct &product, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_runs(runs)
    , m_account(account)
    , m_product(product)
{
}

PromptEngine &RunServices::promptEngine() const
{
    return m_promptEngine ? *m_promptEngine : PromptEngine::shared();
}

QString RunServices::signInFirstText()
{
    return QStringLiteral("请先登录卖家账号");
}

QString RunServices::collectionOutText()
{
    return QStringLiteral("正在采集商品，请稍候再生成");
}

QString RunServices::imageRunUnderWayText() const
{
    const std::optional<ImageRuns::SetRun> kind = m_runs.setRunUnderWay();
    const QString what = !kind                  ? QStringLiteral("图片")
        : *kind == ImageRuns::SetRun::DetailSet ? QStringLiteral("详情页")
                                                : QStringLiteral("主图");
    return what + QStringLiteral("正在生成，请等生成完成后再试");
}

std::optional<BackendClient> RunServices::sessionClient()
{
    std::optional<BackendClient> client = m_session ? m_session->client() : std::nullopt;
    if (!client)
        emit toast(signInFirstText());
    return client;
}

bool RunServices::collectionAllows()
{
    if (m_runs.collectionOut()) {
        emit toast(collectionOutText());
        return false;
    }
    return true;
}

bool RunServices::runMayStart()
{
    // One image at a time, and no text run beside it: the press is told why,
    // not left doing nothing.
    if (m_runs.generating()) {
        emit toast(imageRunUnderWayText());
        return false;
    }
    return collectionAllows();
}

std::optional<BackendClient> RunServices::textRunClient()
{
    if (!runMayStart())
        return std::nullopt;
    // Shows the sign-in toast when no one is signed in.
    return sessionClient();
}

std::optional<BackendClient> RunServices::videoRunClient()
{
    if (!collectionAllows())
        return std::nullopt;
    // Shows the sign-in toast when no one is signed in.
    return sessionClient();
}

std::optional<BackendClient> RunServices::imageRunClient(Photos photos)
{
    if (!runMayStart())
        return std::nullopt;
    if (!promptEngine().ready()) {
        emit toast(QStringLiteral("提示词引擎未就绪"));
        return std::nullopt;
    }
    if (photos != Photos::NotNeeded && m_product.photos().isEmpty()) {
        emit toast(photos == Photos::Upload ? QStringLiteral("请先上传商品素材")
                                            : QStringLiteral("请先采集或上传商品素材"));
        return std::nullopt;
    }
    // Shows the sign-in toast when no one is signed in.
    return sessionClient();
}

bool RunServices::finishRampRun(bool kept, bool failed, const QString &failure)
{
    const bool stored = m_runs.finishRampRun(kept, failed);
    // A result with no place any more: the caller says what became of it.
    if (kept && failed)
        emit toast(failure);
    return stored;
}

bool RunServices::mayStillSend(bool resultHasPlace) const
{
    return !m_runs.collectionOut() && resultHasPlace;
}

QCoro::Task<> RunServices::replaceAnswered()
{
    while (m_runs.replaceAsked())
        co_await qCoro(&m_runs, &ImageRuns::replaceAskedChanged);
}

QString RunServices::notSentText(const QString &notMade) const
{
    return (m_runs.collectionOut() ? QStringLiteral("正在采集商品，") : QStringLiteral("商品已更换，")) + notMade
        + QStringLiteral("未生成，未扣点数");
}
