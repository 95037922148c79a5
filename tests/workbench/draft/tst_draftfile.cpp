// The draft file as the store writes and reads it: a draft written by an
// earlier client (data/written-draft.json) reads back and writes back byte for
// byte but for the members added since, which it reads as their table says,
// so the form of the file stays what sellers' drafts hold; the tests'
// drafts (DraftFixture) read as the fields they were made from; a member a
// later client adds to the table leaves today's drafts readable, each holding
// the value the table gives for it, and nothing else.

#include "DraftFixture.h"
#include "TestSupport.h"

#include "workbench/draft/DraftStore.h"
#include "workbench/draft/SnapshotJson.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <utility>

namespace {

// The snapshot of a later client, with three members today's drafts do not hold.
struct LaterSnapshot : WorkbenchSnapshot
{
    QString watermark;
    int copies = 0;
    QList<ImageSource> extraPhotos = ImageSource::listOf({QStringLiteral("data:before")});
};

// The later client's table: today's members as they are, then the three it added.
const auto laterMembers = [] {
    constexpr std::size_t today = std::size(DraftMembers::snapshot);
    std::array<DraftMembers::MemberOf<LaterSnapshot>, today + 3> members;
    for (std::size_t i = 0; i < today; ++i) {
        const DraftMembers::SnapshotMember &member = DraftMembers::snapshot[i];
        members[i] = {member.key,
                      std::visit([](auto field) { return DraftMembers::FieldOf<LaterSnapshot>(field); }, member.field),
                      member.later, member.absent};
    }
    members[today] = DraftMembers::addedLater(u"watermark", &LaterSnapshot::watermark, u"无");
    members[today + 1] = DraftMembers::addedLater(u"copies", &LaterSnapshot::copies, 3);
    members[today + 2] = DraftMembers::addedLater(u"extraPhotos", &LaterSnapshot::extraPhotos);
    return members;
}();

// A later member's value has its field's type: a text takes no number, a
// number no text, an array or object none at all (a draft without it holds none).
template<auto Field, typename... Value>
constexpr bool takes = requires
{
    DraftMembers::addedLater(u"m", Field, std::declval<Value>()...);
};
static_assert(takes<&LaterSnapshot::watermark,
                    QStringView> && !takes<&LaterSnapshot::watermark, int> && !takes<&LaterSnapshot::watermark>);
static_assert(takes<&LaterSnapshot::copies,
                    int> && !takes<&LaterSnapshot::copies, QStringView> && !takes<&LaterSnapshot::copies>);
static_assert(takes<&LaterSnapshot::extraPhotos> && !takes<&LaterSnapshot::extraPhotos, int>);

std::optional<LaterSnapshot> readLater(QByteArrayView text)
{
    DraftJsonReader json(text);
    std::optional<LaterSnapshot> snapshot = SnapshotJson::readWith(json, std::span(laterMembers));
    return snapshot && json.atEnd() ? snapshot : std::nullopt;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The members today's table added after the first drafts, as the writer
// writes them at the end of a snapshot read from a draft without them:
// `,"key":value` each, holding what such a draft reads as.
QByteArray laterMembersAsRead()
{
    QByteArray text;
    for (const DraftMembers::SnapshotMember &member : DraftMembers::snapshot) {
        if (!member.later)
            continue;
        QJsonValue value;
        if (const QStringView *absentText = std::get_if<QStringView>(&member.absent))
            value = absentText->toString();
        else if (const int *number = std::get_if<int>(&member.absent))
            value = *number;
        else if (const double *real = std::get_if<double>(&member.absent))
            value = *real;
        else
            value = std::holds_alternative<QMap<int, GenImage> WorkbenchSnapshot::*>(member.field)
                ? QJsonValue(QJsonObject())
                : QJsonValue(QJsonArray());
        const QByteArray pair = compact(QJsonObject{{member.key.toString(), value}});
        text += ',' + pair.mid(1, pair.size() - 2);
    }
    return text;
}

}

class TestDraftFile : public QObject
{
    Q_OBJECT

private slots:

    void writtenDraftReadsAndWritesBackTheSame()
    {
        QFile file(QFINDTESTDATA("data/written-draft.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();

        const DraftStore::ReadResult read = DraftStore::readNow(file.fileName());
        QVERIFY(read.exists);
        QVERIFY(read.draft);
        QCOMPARE(read.draft->productList.size(), 2);
        QCOMPARE(read.draft->currentOfferId, QStringLiteral("o2"));
        QCOMPARE(read.draft->snapshots.keys(), (QStringList{"__current__", "o1", "o2", "商品-1"}));

        // Its main images were shown under the settings every launch starts
        // with: they are the shot set it keeps.
        for (const WorkbenchSnapshot &snapshot : std::as_const(read.draft->snapshots)) {
            QCOMPARE(snapshot.platform, QStringLiteral("taobao"));
            QCOMPARE(snapshot.shopPreset, QStringLiteral("lunebo"));
        }

        QTemporaryDir dir;
        const QString again = dir.filePath(QStringLiteral("workbench-draft.json"));
        QVERIFY(DraftStore::writeNow(again, *read.draft));
        QFile rewritten(again);
        QVERIFY(rewritten.open(QIODevice::ReadOnly));
        // Every snapshot of it ends with the first drafts' last member; the
        // members added since follow it.
        QByteArray expected = written;
        static const QRegularExpression lastOfTheFirst(QStringLiteral("(\"sliderPct\":[-0-9.e+]+)\\}"));
        expected = QString::fromUtf8(expected)
                       .replace(lastOfTheFirst, QStringLiteral("\\1") + QString::fromUtf8(laterMembersAsRead()) + u'}')
                       .toUtf8();
        QCOMPARE(expected.count("\"sliderPct\""), read.draft->snapshots.size());
        QCOMPARE(rewritten.readAll(), expected);
    }

    void fixtureDraftReadsAsItsFields()
    {
        WorkbenchSnapshot fields;
        fields.productName = QStringLiteral("名");
        fields.title = QStringLiteral("t");
        fields.subtitle = QStringLiteral("s");
        fields.pointsText = QStringLiteral("a\nb");
        fields.proof = QStringLiteral("p");
        fields.category = QStringLiteral("toys");
        fields.linkGroup = QStringLiteral("g");
        fields.uploaded = ImageSource::listOf({QStringLiteral("data:1"), QStringLiteral("https://2")});
        fields.refIndex = 1;
        fields.generated = {{0, GenImage(QStringLiteral("data:g0"))}, {4, GenImage(QStringLiteral("data:g4"))}};
        fields.newShots = {0, 4};
        fields.activeShot = 4;
        fields.compareMode = QStringLiteral("after");
        fields.canvasMode = QStringLiteral("compare");
        fields.sliderPct = 30.5;
        fields.productVideoUrl = QStringLiteral("https://v");
        fields.platform = QStringLiteral("tiktok");
        fields.shopPreset = QString();
        const ProductRow row{QStringLiteral("o1"), QStringLiteral("一"),  QStringLiteral("l"),
                             QStringLiteral("i"),  QStringLiteral("9.9"), QStringLiteral("12"),
                             QStringLiteral("3%"), QStringLiteral("h"),   QStringLiteral("浙江")};
        const QJsonObject draft = DraftFixture::draft({DraftFixture::row(row)}, QStringLiteral("o1"),
                                                      {{"o1", DraftFixture::snapshot(fields)}});

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("workbench-draft.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(draft).toJson(QJsonDocument::Compact));
        file.close();
        const DraftStore::ReadResult read = DraftStore::readNow(path);
        QVERIFY(read.draft);
        QCOMPARE(read.draft->productList, QList<ProductRow>{row});
        QCOMPARE(read.draft->currentOfferId, QStringLiteral("o1"));
        QCOMPARE(read.draft->snapshots.keys(), QStringList{"o1"});
        QCOMPARE(DraftFixture::snapshot(read.draft->snapshots.value(QStringLiteral("o1"))),
                 DraftFixture::snapshot(fields));
    }

    // The draft an earlier client wrote, read by the later table: every
    // snapshot reads, today's members as today's client reads them, the added
    // ones as the table says a draft without them means.
    void writtenDraftReadsWithMembersAddedLater()
    {
        QFile file(QFINDTESTDATA("data/written-draft.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        const DraftStore::ReadResult today = DraftStore::readNow(file.fileName());
        QVERIFY(today.draft);

        DraftJsonReader json{QByteArrayView(written)};
        QMap<QString, LaterSnapshot> later;
        const bool read = json.object([&](QStringView key) {
            if (key != DraftMembers::snapshots)
                return json.skip();
            return json.object([&](QStringView name) {
                const QString offerId = name.toString();
                const std::optional<LaterSnapshot> snapshot = SnapshotJson::readWith(json, std::span(laterMembers));
                if (snapshot)
                    later.insert(offerId, *snapshot);
                return snapshot.has_value();
            });
        });
        QVERIFY(read && json.atEnd());

        QCOMPARE(later.keys(), today.draft->snapshots.keys());
        for (auto it = later.cbegin(); it != later.cend(); ++it) {
            QCOMPARE(DraftFixture::snapshot(it.value()),
                     DraftFixture::snapshot(today.draft->snapshots.value(it.key())));
            QCOMPARE(it->watermark, QStringLiteral("无"));
            QCOMPARE(it->copies, 3);
            QCOMPARE(it->extraPhotos, QList<ImageSource>());
        }
    }

    // One snapshot by the later table: the added members are optional, of
    // their own type when present; today's members stay required.
    void snapshotWithMembersAddedLater_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("watermark");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QStringList>("extraPhotos");

        const QJsonValue missing = DraftFixture::missing;
        QTest::newRow("written before them") << QJsonObject() << true << QStringLiteral("无") << 3 << QStringList();
        QTest::newRow("written with them")
            << QJsonObject{{"watermark", "角标"}, {"copies", 0}, {"extraPhotos", QJsonArray{"data:1", "https://2"}}}
            << true << QStringLiteral("角标") << 0 << QStringList{"data:1", "https://2"};
        QTest::newRow("one of them") << QJsonObject{{"copies", 12.7}} << true << QStringLiteral("无") << 12
                                     << QStringList();
        QTest::newRow("without a member of today")
            << QJsonObject{{"title", missing}} << false << QString() << 0 << QStringList();
        QTest::newRow("without one of today, with the later ones")
            << QJsonObject{{"sliderPct", missing}, {"watermark", "角标"}, {"copies", 1}, {"extraPhotos", QJsonArray()}}
            << false << QString() << 0 << QStringList();
        QTest::newRow("later text as a number")
            << QJsonObject{{"watermark", 5}} << false << QString() << 0 << QStringList();
        QTest::newRow("later number as text")
            << QJsonObject{{"copies", "3"}} << false << QString() << 0 << QStringList();
        QTest::newRow("later number past int")
            << QJsonObject{{"copies", 3e10}} << false << QString() << 0 << QStringList();
        QTest::newRow("later array as text")
            << QJsonObject{{"extraPhotos", "data:1"}} << false << QString() << 0 << QStringList();
        QTest::newRow("later null") << QJsonObject{{"watermark", QJsonValue::Null}} << false << QString() << 0
                                    << QStringList();
    }

    void snapshotWithMembersAddedLater()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(bool, readable);
        QFETCH(QString, watermark);
        QFETCH(int, copies);
        QFETCH(QStringList, extraPhotos);

        WorkbenchSnapshot fields;
        fields.productName = QStringLiteral("名");
        fields.sliderPct = 30.5;
        const std::optional<LaterSnapshot> read = readLater(compact(DraftFixture::snapshot(fields, changes)));
        QCOMPARE(read.has_value(), readable);
        if (!read)
            return;
        QCOMPARE(DraftFixture::snapshot(*read), DraftFixture::snapshot(fields));
        QCOMPARE(read->watermark, watermark);
        QCOMPARE(read->copies, copies);
        QCOMPARE(read->extraPhotos, ImageSource::listOf(extraPhotos));
    }
};

MAVELO_TEST_MAIN(TestDraftFile)
#include "tst_draftfile.moc"
