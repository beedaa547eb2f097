// A bare level-selection screen: lock objects /Locks/L2../Locks/L15, the play button /Play,
// highlights /Highlights/H1../Highlights/H10 and level buttons /Buttons/B1../Buttons/B10, with
// the screen's level_manage on /Screen.
#pragma once

#include <string>

namespace fe {

// Returns the objects separated by commas but without enclosing brackets, so a caller can append
// more after a comma of its own.
inline std::string selectionObjectsJson() {
    std::string locks, highlights, buttons, lockFields, imgs;
    // Level 1 has no lock, so the count starts at 2; it runs to 15 although highlights and buttons
    // end at 10.
    for (int n = 2; n <= 15; ++n) {
        const std::string id = std::to_string(n);
        locks += (n > 2 ? "," : "") + std::string(R"({"name":"L)") + id + R"("})";
        // For n = 2 this adds "level2":"/Locks/L2", and the trailing comma is valid because
        // SelectButton follows the last one.
        lockFields += R"("level)" + id + R"(":"/Locks/L)" + id + R"(",)";
    }
    for (int n = 1; n <= 10; ++n) {
        const std::string id = std::to_string(n);
        const std::string sep = n > 1 ? "," : "";
        highlights += sep + R"({"name":"H)" + id + R"(","active":false,"components":[{"kind":"Image"}]})";
        // Order matters: the highlight of level n stands at index n - 1.
        imgs += sep + R"("/Highlights/H)" + id + R"(")";
        buttons += sep + R"({"name":"B)" + id +
                   R"(","components":[{"kind":"Collider"},{"kind":"level_selection","levelname":"Level)" +
                   id + R"("}]})";
    }
    return R"({"name":"Locks","children":[)" + locks + R"(]},)" +
           R"({"name":"Play","components":[{"kind":"Button"}]},)" + R"({"name":"Highlights","children":[)" +
           highlights + R"(]},)" + R"({"name":"Buttons","children":[)" + buttons + R"(]},)" +
           R"({"name":"Screen","components":[{"kind":"level_manage",)" + lockFields +
           R"("SelectButton":"/Play","img":[)" + imgs + R"(]}]})";
}

}  // namespace fe
