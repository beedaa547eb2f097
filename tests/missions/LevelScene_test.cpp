// The level behaviours as a scene file sets them up.
#include <gtest/gtest.h>

#include "host/engine/engine.h"
#include "missions/GameManager.h"
#include "missions/LastMissionScript.h"
#include "missions/MissionPointScript.h"

namespace sc {
namespace {

// An enemy that is off takes its child Marker off with it, though the Marker has no "active" entry
// of its own. Strings that begin with a slash are paths to objects, and "enemies":[null] gives
// LastPoint one empty slot to cope with.
constexpr const char* kLevel = R"({"objects":[
  {"name":"Canvas","children":[
    {"name":"Clock","components":[{"kind":"TextLabel"}]},
    {"name":"YouWin","active":false},
    {"name":"YouLose","active":false},
    {"name":"Controls"},
    {"name":"WeaponChange"}]},
  {"name":"Enemy","active":false,"children":[{"name":"Marker","tag":"Surrender"}]},
  {"name":"Managers","children":[
    {"name":"GameManager","components":[{"kind":"GameManager",
      "youWin":"/Canvas/YouWin","youLose":"/Canvas/YouLose","Controls":"/Canvas/Controls",
      "WeaponChangeButton":"/Canvas/WeaponChange","timerLabel":"/Canvas/Clock",
      "time":30,"time2":0,"Transform":true,"diraPosition":[1,2,3]}]}]},
  {"name":"Point","components":[
    {"kind":"Collider","isTrigger":true},
    {"kind":"MissionPointScript","enemies":["/Enemy"],"enemyCount":1,"youWin":"/Canvas/YouWin"}]},
  {"name":"LastPoint","components":[{"kind":"LastMissionScript","Check":true,"enemies":[null]}]}
]})";

TEST(LevelScene, SceneFileSetsTheLevelBehaviours) {
    host::Engine engine{host::EngineOptions{.frameTime = 0.25f}};
    ASSERT_TRUE(engine.loadSceneText(kLevel));
    auto* gm = scene::findByName("GameManager")->getComponent<GameManager>();
    ASSERT_NE(gm, nullptr);
    EXPECT_FLOAT_EQ(gm->time, 30);
    EXPECT_TRUE(gm->Transform);
    EXPECT_EQ(gm->diraPosition.y, 2);
    // The scene gives timerLabel the path of an object, and the field ends up holding the
    // TextLabel on that object.
    EXPECT_EQ(gm->timerLabel.get(), scene::findByName("Clock")->getComponent<TextLabel>());

    auto* mp = scene::findByName("Point")->getComponent<MissionPointScript>();
    ASSERT_NE(mp, nullptr);
    ASSERT_EQ(mp->enemies.size(), 1u);
    EXPECT_EQ(mp->enemies[0]->name(), "Enemy");
    EXPECT_EQ(mp->enemyCount, 1);

    engine.frames(2);
    // Two frames of 0.25 s make at most half a second, yet 30 already shows as 29: a second that
    // has begun to run out isn't shown as whole.
    EXPECT_EQ(scene::findByName("Clock")->getComponent<TextLabel>()->text, "0:29");
    // The scene text leaves WeaponChange on, so finding it off shows that the running level
    // switched it off.
    EXPECT_FALSE(scene::findByPath("/Canvas/WeaponChange")->activeSelf());
    // The last point counts from its first frame and finds the sleeping enemy's marker inactive.
    EXPECT_EQ(scene::findByName("LastPoint")->getComponent<LastMissionScript>()->enemyCount, 0);
}

TEST(LevelScene, LoaderRejectsWhatTheBehavioursDoNotHave) {
    host::Engine engine;
    // Names are matched by case: "Time" isn't the field "time", and the load fails instead of
    // passing over the entry.
    EXPECT_FALSE(
        engine.loadSceneText(R"({"objects":[{"name":"G","components":[{"kind":"GameManager","Time":3}]}]})"));
    // Here the field exists, but text can't stand in for its number.
    EXPECT_FALSE(engine.loadSceneText(
        R"({"objects":[{"name":"P","components":[{"kind":"MissionPointScript","enemyCount":"three"}]}]})"));
    // A button may reach the level's named methods.
    EXPECT_TRUE(engine.loadSceneText(R"({"objects":[
      {"name":"G","components":[{"kind":"GameManager"}]},
      {"name":"B","components":[{"kind":"Button","onClick":[{"target":"/G","method":"RestartGame"}]}]}]})"));
}

}  // namespace
}  // namespace sc
