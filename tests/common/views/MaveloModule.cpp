// The QML module "Mavelo", imported by the tests that load its views: its
// plugin is a static one, linked into the test (see tests/common/CMakeLists.txt).
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MaveloPlugin)
