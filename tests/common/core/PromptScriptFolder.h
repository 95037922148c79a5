// Prompt scripts for tests, written into a folder of their own that a
// PromptEngine reads (PromptEngine(scripts.path())).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

class PromptScriptFolder
{
public:
    PromptScriptFolder() = default;
    // A folder of these two scripts; a null one is left out.
    PromptScriptFolder(const QByteArray &templates, const QByteArray &engine)
    {
        if (!templates.isNull())
            QVERIFY(write(QStringLiteral("prompt-templates.js"), templates));
        if (!engine.isNull())
            QVERIFY(write(QStringLiteral("prompt-engine.js"), engine));
    }

    QString path() const { return m_dir.path(); }

    // Writes one script of the folder (prompt-templates.js, prompt-engine.js);
    // false when it cannot be written.
    bool write(const QString &name, const QByteArray &content)
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

private:
    QTemporaryDir m_dir;
};

// Scripts whose one shop preset "lunebo" has the visual groups `groups` (object
// literals, as the templates write them) and the default group `defaultGroup`;
// the matcher picks the group keyed 'b' for any text holding "bee".
class GroupScripts : public PromptScriptFolder
{
public:
    explicit GroupScripts(const QString &groups,
                          const QString &defaultGroup = QStringLiteral("{ key: 'z', name: 'Zed', base: '#000000' }"))
    {
        QVERIFY(
            write(QStringLiteral("prompt-templates.js"),
                  QStringLiteral("var MaveloPromptTemplates = { shopPresets: [ { key: 'lunebo', visualGroups: [ %1 ],"
                                 " defaultGroup: %2 } ] };")
                      .arg(groups, defaultGroup)
                      .toUtf8()));
        QVERIFY(write(QStringLiteral("prompt-engine.js"), R"JS(
var MaveloPromptEngine = { version: '1',
  resolveHierarchy: function() { return { productSubject: 'x' }; },
  buildPrompt: function() { return 'p'; },
  matchShopGroup: function(preset, text) {
    if (text.indexOf('bee') < 0)
      return null;
    for (var i = 0; i < preset.visualGroups.length; ++i)
      if (preset.visualGroups[i].key === 'b')
        return preset.visualGroups[i];
    return null; } };
)JS"));
    }
};
