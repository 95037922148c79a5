/*
 * Starts the program: imports the static QML plugin, then runs MaveloAIApplication::main.
 */
#include "app/MaveloAIApplication.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MaveloPlugin)

int main(int argc, char **argv)
{
    return MaveloAIApplication::main(argc, argv);
}
