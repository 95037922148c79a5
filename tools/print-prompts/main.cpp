// print-prompts: prints the prompts that the prompt scripts write for the
// workbench's images, so a person can read them as the image service will.
//
//   print-prompts                 ten combinations picked at random
//   print-prompts --random 25     25 of them
//   print-prompts --all           every combination
//   print-prompts --filter tiktok only combinations whose label holds the text
//                                 (repeatable; all must match)
//   print-prompts --seed 7        a fixed pick
//   print-prompts --web web       the scripts in this folder instead of the built-in ones
//   print-prompts --check         print only the prompts that break a rule of the
//                                 rule table, with the rules they break (exit 1 if any)

#include "PromptCases.h"
#include "PromptRules.h"

#include "prompt/PromptEngine.h"
#include "service/SignedInSession.h"
#include "workbench/model/WorkbenchModel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

void print(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

}

int main(int argc, char **argv)
{
    // The engine writes the client log: keep it out of the user's own folder.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("print-prompts"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints the image prompts of the prompt scripts."));
    parser.addHelpOption();
    const QCommandLineOption allOption(QStringLiteral("all"), QStringLiteral("Every combination."));
    const QCommandLineOption randomOption(QStringLiteral("random"),
                                          QStringLiteral("This many combinations at random (10)."), QStringLiteral("n"),
                                          QStringLiteral("10"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the random pick."),
                                        QStringLiteral("n"));
    const QCommandLineOption filterOption(QStringLiteral("filter"), QStringLiteral("Only labels holding this text."),
                                          QStringLiteral("text"));
    const QCommandLineOption webOption(QStringLiteral("web"),
                                       QStringLiteral("Folder of the prompt scripts (default: built in)."),
                                       QStringLiteral("folder"), QStringLiteral(":/web"));
    const QCommandLineOption checkOption(QStringLiteral("check"),
                                         QStringLiteral("Print only prompts that break a rule."));
    const QCommandLineOption rulesOption(QStringLiteral("rules"), QStringLiteral("The rule table."),
                                         QStringLiteral("file"), QStringLiteral(MAVELO_PROMPT_RULES_FILE));
    parser.addOptions({allOption, randomOption, seedOption, filterOption, webOption, checkOption, rulesOption});
    parser.process(app);

    PromptEngine engine(parser.value(webOption));
    if (!engine.ready()) {
        std::fprintf(stderr, "the prompt scripts in %s did not load\n", qPrintable(parser.value(webOption)));
        return 2;
    }
    QString rulesError;
    const PromptRules rules = PromptRules::load(parser.value(rulesOption), &rulesError);
    if (!rulesError.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(rulesError));

    QList<PromptCase> cases;
    const QStringList filters = parser.values(filterOption);
    for (const PromptCase &c : PromptCases::all()) {
        const QString label = c.label();
        if (std::all_of(filters.cbegin(), filters.cend(), [&](const QString &f) { return label.contains(f); }))
            cases.append(c);
    }
    if (!parser.isSet(allOption) && !parser.isSet(checkOption)) {
        bool ok = false;
        const int wanted = parser.value(randomOption).toInt(&ok);
        QRandomGenerator random = parser.isSet(seedOption) ? QRandomGenerator(parser.value(seedOption).toUInt())
                                                           : QRandomGenerator::securelySeeded();
        QList<PromptCase> picked;
        for (int i = 0; ok && i < wanted && !cases.isEmpty(); ++i)
            picked.append(cases.takeAt(random.bounded(int(cases.size()))));
        cases = picked;
    }

    SignedInSession session;
    WorkbenchModel model(&session);
    model.usePromptEngine(engine);
    int broken = 0;
    for (const PromptCase &c : cases) {
        const QString prompt = engine.buildPrompt(PromptCases::context(model, c));
        const QStringList violations = rules.violations(prompt, c.english());
        if (parser.isSet(checkOption) && violations.isEmpty())
            continue;
        broken += violations.isEmpty() ? 0 : 1;
        print(QStringLiteral("### ") + c.label() + u'\n');
        for (const QString &violation : violations)
            print(QStringLiteral("!!! ") + violation + u'\n');
        print(prompt + QStringLiteral("\n\n"));
    }
    if (parser.isSet(checkOption))
        print(QStringLiteral("%1 of %2 prompts break a rule\n").arg(broken).arg(cases.size()));
    return broken ? 1 : 0;
}
