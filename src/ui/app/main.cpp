// SPDX-License-Identifier: MIT
// The desktop program's entry point and nothing more: the application and its window are in the
// library, where the tests reach them too.
#include "ui/app/tallowick_app.h"

int main(int argc, char** argv) {
    if (const auto status = CTallowickApp::AnswerWithoutWindow(argc, argv)) {
        return *status;
    }
    CTallowickApp app(argc, argv);
    return app.InitInstance();
}
