#pragma once

#include <QObject>
#include <QString>

// The shop settings the prompts read: the marketplace ("taobao", "pdd",
// "douyin" or "tiktok"), the shop preset ("lunebo" or none) and the
// composition, with what follows from them. Made with the tools
// (WorkbenchTools), as its child; the page publishes them to the views. Every
// setter stores the value and announces it, also when it is unchanged.
class ShopSettings : public QObject
{
    Q_OBJECT

public:
    explicit ShopSettings(QObject *parent = nullptr);

    const QString &platform() const { return m_platform; }
    const QString &shopPreset() const { return m_shopPreset; }
    const QString &comp() const { return m_comp; }
    void setPlatform(QString value);
    void setShopPreset(QString value);
    void setComp(QString value);

    bool luneboActive() const { return m_shopPreset == QLatin1String("lunebo"); }
    // Whether `key` is one of the four marketplaces.
    static bool isPlatform(const QString &key);
    bool isTikTok() const { return m_platform == QLatin1String("tiktok"); }

signals:
    void platformChanged();
    void shopPresetChanged();
    void compChanged();

private:
    QString m_platform = QStringLiteral("taobao");
    QString m_shopPreset = QStringLiteral("lunebo");
    QString m_comp = QStringLiteral("top");
};
