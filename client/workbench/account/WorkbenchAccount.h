#pragma once

#include "service/SignedInSession.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

// The seller's account as the workbench shows it (top bar and member card):
// points, tier and the month's quota. Loaded quietly through the seller's
// session: what happens goes to the client log, never to a toast; a failed
// load leaves the values as they were. Read-only to views.
class WorkbenchAccount : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The account belongs to the workbench.")

    Q_PROPERTY(int userPoints READ userPoints NOTIFY userPointsChanged)
    Q_PROPERTY(QString tierName READ tierName NOTIFY tierNameChanged)
    Q_PROPERTY(QString tierKey READ tierKey NOTIFY tierKeyChanged)
    Q_PROPERTY(int monthQuota READ monthQuota NOTIFY monthQuotaChanged)
    Q_PROPERTY(int monthUsed READ monthUsed NOTIFY monthUsedChanged)

public:
    explicit WorkbenchAccount(SignedInSession *session, QObject *parent = nullptr);

    int userPoints() const { return m_userPoints; }
    const QString &tierName() const { return m_tierName; }
    const QString &tierKey() const { return m_tierKey; }
    int monthQuota() const { return m_monthQuota; }
    int monthUsed() const { return m_monthUsed; }

    // Each announces every assignment.
    void setUserPoints(int value);
    void setTierName(QString value);
    void setTierKey(QString value);
    void setMonthQuota(int value);
    void setMonthUsed(int value);

    // Asks the service for the account; nothing when no one is signed in.
    Q_INVOKABLE void load();
    // Awaits a run that spends points, then loads the account, so the balance
    // on screen is the one the account holds.
    QCoro::Task<> reloadAfter(QCoro::Task<> run);

signals:
    void userPointsChanged();
    void tierNameChanged();
    void tierKeyChanged();
    void monthQuotaChanged();
    void monthUsedChanged();

private:
    QCoro::Task<> refresh(BackendClient client);

    QPointer<SignedInSession> m_session;
    int m_userPoints = 0;
    QString m_tierName;
    QString m_tierKey;
    int m_monthQuota = 0;
    int m_monthUsed = 0;
};
