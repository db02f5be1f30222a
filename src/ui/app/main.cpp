// SPDX-License-Identifier: MIT
#include "ui/app/tallowick_app.h"

int main(int argc, char** argv) {
    CTallowickApp app(argc, argv);
    return app.InitInstance();
}
