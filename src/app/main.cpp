// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>

#include "app/Application.h"
#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "platform/widgets/FontWarmUp.h"

int main(int argc, char** argv) {
    // The font configuration and the database client library load on threads of their own
    // while the application object starts and the window is built.
    FontWarmUp fonts;
    const auto clientLibrary = Tdm::loadClientLibraryAhead();
    Application app(argc, argv);
    // The data module first: it fixes where the client library is loaded from.
    Tdm dm;
    TfMain fMain(dm);
    fMain.createHiddenDialogs();
    fMain.showAtStartup();
    return app.exec();
}
