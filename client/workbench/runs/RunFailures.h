#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What a set run (the whole set of main images, the detail set, the batch
// of videos) says of the items it did not make, once it ends: each named
// with its reason, grouped by reason so that the toast stays short however
// many failed alike ("第 3、5 张失败：积分不足，请先充值；第 4 张失败"). A
// reason is the service's own words where it gave some (Outcome::reason,
// the rule every run tells a failed request by: BackendError::textFor), or
// the run's own for what it refused itself ("无主图"); an item without one
// is named alone.
class RunFailures
{
public:
    // An item the run did not make, as the end message names it ("5",
    // "「一」"), and why (empty: no reason known): the reason on one line
    // (line breaks and runs of spaces as one space, without control or
    // format characters; nothing left is no reason), cut to `reasonAtMost`
    // characters as the seller sees them, the last of them "…".
    void add(const QString &item, const QString &reason);
    static constexpr qsizetype reasonAtMost = 40;
    bool isEmpty() const { return m_groups.isEmpty(); }

    // How the end message names the items of one reason: the first
    // `namedAtMost` of them, and how many there were in all.
    using Naming = std::function<QString(const QStringList &named, qsizetype all)>;
    static constexpr qsizetype namedAtMost = 3;

    // Every reason's items in the order the reasons first came, each group
    // "<its items>失败" followed by "：" and the reason when it has one,
    // the groups after "；" each: what the run's end message appends. Empty
    // when nothing failed.
    QString appended(const Naming &naming) const;

private:
    struct Group
    {
        QString reason;
        QStringList items;
    };
    QList<Group> m_groups;
};
