// A folder as a seller's looks in a file dialog: a folder, photos and sheets
// of the kinds the client opens and writes, a few bytes to a few kilobytes,
// and an export with a long name.
#pragma once

#include "TestPictures.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace SellerFolder {

// Fills `folder`; the names of what it holds.
inline QStringList fill(const QString &folder)
{
    QDir().mkpath(folder + QStringLiteral("/上新素材"));
    const QList<QPair<QString, QByteArray>> files{
        {QStringLiteral("商品主图.jpg"), TestPictures::encoded(TestPictures::filled(64, 64), "JPEG")},
        {QStringLiteral("白底图.png"), TestPictures::pngBytes(640, 480, Qt::white)},
        {QStringLiteral("选品表.csv"), QByteArrayLiteral("儿童遮阳帽,710001\n")},
        {QStringLiteral("选品表.xlsx"), QByteArrayLiteral("PK\x03\x04") + QByteArray(4096, '\0')},
        // An export of the client, named after its product.
        {QStringLiteral("详情长图_【演示】夏季透气遮阳草帽 610.png"), TestPictures::pngBytes(64, 320, Qt::white)},
    };
    QStringList names{QStringLiteral("上新素材")};
    for (const auto &[name, bytes] : files) {
        QFile file(folder + u'/' + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        names << name;
    }
    return names;
}

}
