// A seller's heavy workbench draft for the benchmarks, written straight to a
// file: products with photos and generated images as data URLs of real PNG
// pictures. 20 products × (5 photos + 5 results) of about 1 MB each is the
// 210 MB draft of a seller who works through a sheet.
#pragma once

#include "BenchPictures.h"
#include "DraftFixture.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QString>

#include <cmath>

namespace BenchDraft {

constexpr int products = 20;
constexpr int photosEach = 5;
constexpr int resultsEach = 5;
constexpr qsizetype pictureCharacters = 1024 * 1024;

// A PNG data URL of a noisy square picture whose text is about `characters`
// long, different for every seed. Stored without compression, so it is quick
// to make and its size is what was asked for.
inline QString pictureDataUrl(qsizetype characters, quint32 seed)
{
    // An RGB PNG row is 1 + 3 × side bytes; Base64 adds a third.
    const int side = std::max(8, int(std::sqrt(double(characters) * 3.0 / 4.0 / 3.0)));
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(noisyPng(side, seed).toBase64());
}

inline QString offerId(int product)
{
    return QStringLiteral("offer-%1").arg(product);
}

// Writes the draft file at `path` (its folder is made): `productCount`
// products, each with its photos and results, the first one open. Returns the
// number of bytes written, 0 on failure.
inline qint64 writeDraft(const QString &path, int productCount = products, qsizetype characters = pictureCharacters)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    const auto json = [](const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); };

    QJsonArray rows;
    for (int p = 0; p < productCount; ++p) {
        rows.append(DraftFixture::row(ProductRow{offerId(p),
                                                 QStringLiteral("商品 %1").arg(p),
                                                 QStringLiteral("https://detail.1688.com/offer/%1.html").arg(p),
                                                 {},
                                                 QStringLiteral("19.9"),
                                                 QStringLiteral("1200"),
                                                 QStringLiteral("12%"),
                                                 QStringLiteral("样品店"),
                                                 QStringLiteral("浙江 杭州")}));
    }
    file.write("{\"productList\":");
    file.write(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    file.write(",\"currentOfferId\":\"");
    file.write(offerId(0).toUtf8());
    file.write("\",\"snapshots\":{");
    quint32 seed = 0;
    for (int p = 0; p < productCount; ++p) {
        if (p > 0)
            file.write(",");
        file.write("\"" + offerId(p).toUtf8() + "\":{\"uploaded\":[");
        for (int i = 0; i < photosEach; ++i) {
            file.write(i > 0 ? ",\"" : "\"");
            file.write(pictureDataUrl(characters, ++seed).toLatin1());
            file.write("\"");
        }
        file.write("],\"generated\":{");
        for (int i = 0; i < resultsEach; ++i) {
            file.write(QStringLiteral("%1\"%2\":{\"src\":\"").arg(i > 0 ? "," : "").arg(i).toLatin1());
            file.write(pictureDataUrl(characters, ++seed).toLatin1());
            file.write("\"}");
        }
        // The other members, the pictures' written above.
        WorkbenchSnapshot fields;
        fields.productName = QStringLiteral("商品 %1 宝宝游戏围栏").arg(p);
        fields.title = QStringLiteral("宝宝专属活动区");
        fields.subtitle = QStringLiteral("宽敞空间 安心陪伴");
        fields.pointsText = QStringLiteral("透气网布\n加固连接\n可视陪伴");
        fields.category = QStringLiteral("baby");
        fields.newShots = {0, 1, 2, 3, 4};
        fields.compareMode = QStringLiteral("after");
        fields.canvasMode = QStringLiteral("result");
        QByteArray rest = json(DraftFixture::snapshot(
            fields, {{"uploaded", DraftFixture::missing}, {"generated", DraftFixture::missing}}));
        rest[0] = ',';
        file.write("}");
        file.write(rest);
    }
    file.write("}}");
    return file.flush() ? file.size() : 0;
}

} // namespace BenchDraft
