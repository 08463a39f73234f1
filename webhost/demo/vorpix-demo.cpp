// vorpix-demo.cpp - makes or refreshes the demo installation: vorpix-demo <folder>.
#include <cstdio>
#include <exception>

#include "platform/com/ComError.h"
#include "webhost/demo/DemoInstallation.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: vorpix-demo <folder>\n", stderr);
        return 2;
    }
    try {
        webhost::demo::prepareDemoInstallation(argv[1]);
    } catch (const platform::com::ComError& e) {
        std::fprintf(stderr, "vorpix-demo: %s\n", e.description().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorpix-demo: %s\n", e.what());
        return 1;
    }
    std::printf("vorpix-demo: demo installation ready in %s\n", argv[1]);
    return 0;
}
