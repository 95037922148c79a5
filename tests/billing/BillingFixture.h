// Shared pieces of the billing tests: a signed-in session at the stand-in
// service, dialogs and a desktop that answer without windows, and QR decoding
// with zbarimg.
#pragma once

#include "FakeService.h"
#include "StandInService.h"
#include "RecordingDesktop.h"
#include "AnsweringDialogs.h"
#include "service/SignedInSession.h"
#include "service/BackendClient.h"

#include <QImage>
#include <QProcess>
#include <QQueue>
#include <QTemporaryDir>
#include <QtTest>
#include <QCoroTask>

namespace BillingFixture {

// Signs the demo account in at the stand-in: the token a session holds.
inline QString signIn()
{
    const QJsonObject reply = QCoro::waitFor(BackendClient().loginPassword(
        QString::fromLatin1(FakeService::demoPhone), QString::fromLatin1(FakeService::demoPassword)));
    return reply.value(QLatin1String("token")).toString();
}

// Dialogs that answer from queues and note each request.
using FakeDialogs = ::AnsweringDialogs;

// A desktop that notes what it was handed.
using FakeDesktop = ::RecordingDesktop;

// The texts zbarimg reads off a picture, one per symbol found.
inline QStringList decodeQr(const QImage &picture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    if (!picture.save(path))
        return {};
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                           QStringLiteral("-Sbinary"), path});
    if (!zbar.waitForFinished(30000))
        return {};
    QByteArray out = zbar.readAllStandardOutput();
    if (out.endsWith('\n'))
        out.chop(1);
    return out.isEmpty() ? QStringList() : QStringList{QString::fromUtf8(out)};
}

}
