// Addresses handed to the system: only web and mail addresses leave the game, never a file, a
// program or something the opener would take for an option.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "host/engine/engine.h"

using namespace sc;

TEST(OpenAddress, OnlyWebAndMailAddressesAreOpened) {
    struct Case {
        std::string address;
        bool opened;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.Brambleton.Vaxnor", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:someone@example.com", true},
        {"--help", false},
        {"-x https://example.com", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"market://details?id=x", false},
        {"https://example.com/\nsecond line", false},
        {"", false},
        {"https:" + std::string(3000, 'a'), false},
    };
    host::Engine engine;
    for (const Case& c : cases) {
        engine.recorder().clear();
        app::openUrl(c.address);
        EXPECT_EQ(engine.recorder().openedUrls.size(), c.opened ? 1u : 0u) << c.address.substr(0, 80);
        if (!c.opened) {
            EXPECT_EQ(engine.recorder().logs.size(), 1u) << "a refused address is logged";
        }
    }
}
