// Shared pieces of the billing tests: a signed-in session at the stand-in
// service, the object of a test that stands on one (BillingTest), dialogs and
// a desktop that answer without windows, and QR decoding with zbarimg.
#pragma once

#include "ClientTraffic.h"
#include "FakeService.h"
#include "StandInService.h"
#include "RecordingDesktop.h"
#include "AnsweringDialogs.h"
#include "service/SignedInSession.h"
#include "service/BackendClient.h"
#include "core/Clock.h"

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
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"), path});
    if (!zbar.waitForFinished(30000))
        return {};
    QByteArray out = zbar.readAllStandardOutput();
    if (out.endsWith('\n'))
        out.chop(1);
    return out.isEmpty() ? QStringList() : QStringList{QString::fromUtf8(out)};
}

}

// The object of a billing test against the stand-in service, with the clock
// sped up a thousandfold: the service is started once as the service root and
// the demo account signed in; before each test function the service's
// scripts and record and the traffic seen start afresh and the session is
// signed in with the account's token. A test that sets up more before each
// function gives itself its own init(), which starts with reset().
class BillingTest : public QObject
{
    Q_OBJECT

protected:
    StandInService service;
    ClientTraffic traffic;
    QString token;
    // The seller's session, signed in before each test.
    SignedInSession session;

    void reset()
    {
        service.clearScripts();
        service.clearRequests();
        traffic.clear();
        session.signIn(token, QStringLiteral("2099-01-01T00:00:00Z"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(service.startAsServiceRoot());
        token = BillingFixture::signIn();
        QVERIFY(!token.isEmpty());
        Clock::setSpeedUp(1000);
    }
    void cleanupTestCase() { Clock::setSpeedUp(1); }
    void init() { reset(); }
};
