// Every text that behaviours, scenes and animation controllers share. Comparisons are exact and
// case-sensitive; scene data and controllers are built against exactly these names.
#pragma once

#include <array>
#include <string_view>

namespace sc {

namespace tags {
constexpr std::string_view Player = "Player";
constexpr std::string_view Surrender = "Surrender";
constexpr std::string_view Punch = "Punch";
constexpr std::string_view Kick = "Kick";
constexpr std::string_view HPunch = "HPunch";
constexpr std::string_view HKick = "HKick";
constexpr std::string_view EPunch = "EPunch";
constexpr std::string_view EKick = "EKick";
constexpr std::string_view Spinner = "Spinner";
constexpr std::string_view Enemy = "Enemy";
constexpr std::string_view Bullet = "Bullet";
constexpr std::string_view Target = "Target";
constexpr std::string_view Floor = "Floor";
constexpr std::string_view Passenger = "Passenger";
constexpr std::string_view Untagged = "Untagged";
}  // namespace tags

namespace names {
// The slow-motion close-up camera, found by name.
constexpr std::string_view CameraX = "CameraX";
}  // namespace names

namespace layers {
constexpr std::string_view Hero = "Hero";
constexpr std::string_view Ground = "Ground";
// Touching an object on this layer counts as standing on the ground for the human form.
constexpr int kGroundNumber = 10;
}  // namespace layers

// Animation parameters.
namespace params {
constexpr std::string_view Run = "Run";
constexpr std::string_view TurnRight = "TurnRight";
constexpr std::string_view TurnLeft = "TurnLeft";
constexpr std::string_view Jump = "Jump";
constexpr std::string_view Dance = "Dance";
constexpr std::string_view Fly = "Fly";
constexpr std::string_view Death = "Death";
constexpr std::string_view Shoot = "Shoot";
constexpr std::string_view Fall = "Fall";
constexpr std::string_view IsWaking = "IsWaking";
constexpr std::string_view Punch = "Punch";  // trigger
constexpr std::string_view Kick = "Kick";    // trigger
constexpr std::string_view Throw = "Throw";  // trigger
constexpr std::string_view Speed = "Speed";  // float
constexpr std::string_view SpeedN = "SpeedN";  // float
}  // namespace params

// Animation states played by name.
namespace states {
constexpr std::string_view Hitimpact = "Hitimpact";
constexpr std::string_view GotHit = "GotHit";
constexpr std::string_view Attack = "Attack";
constexpr std::string_view Kick = "Kick";
constexpr std::array<std::string_view, 12> AttackN = {"Attack1", "Attack2", "Attack3", "Attack4",
                                                       "Attack5", "Attack6", "Attack7", "Attack8",
                                                       "Attack9", "Attack10", "Attack11", "Attack12"};
}  // namespace states

enum class DiraAnimationStates { Idle = 0, Walk = 1, Run = 2, Punch = 3, Kick = 4, Jump = 5, Gothit = 6 };
enum class HumanAnimationStates { Idle = 0, Walk = 1, Run = 2, Punch = 3, Kick = 4, GotHit = 5, Jump = 6, Death = 7 };
enum class EnemyAnimationStates { Idle = 0, walk = 1, Run = 2, Punch = 3, Hit = 4, Death = 5, Kick = 6 };

namespace scenes {
constexpr std::string_view MainMenu = "MainMenu";
constexpr std::string_view GamePromo = "GamePromo";
constexpr std::string_view Level_selection = "Level_selection";
constexpr std::string_view LoadingLevel = "LoadingLevel";
constexpr std::string_view Level1 = "Level1";
constexpr std::array<std::string_view, 10> Levels = {"Level1", "Level2", "Level3", "Level4", "Level5",
                                                      "Level6", "Level7", "Level8", "Level9", "Level10"};
// Every scene the game ships.
constexpr std::array<std::string_view, 14> All = {
    "MainMenu", "GamePromo", "Level_selection", "LoadingLevel", "Level1", "Level2", "Level3",
    "Level4",   "Level5",    "Level6",          "Level7",       "Level8", "Level9", "Level10"};
}  // namespace scenes

// Methods reached by delayed calls, repeating calls and routines.
namespace calls {
constexpr std::string_view won = "won";
constexpr std::string_view disable = "disable";
constexpr std::string_view DisableEffects = "DisableEffects";
constexpr std::string_view destroy = "destroy";
constexpr std::string_view Destroy = "Destroy";
constexpr std::string_view Win = "Win";
constexpr std::string_view enemyActivate = "enemyActivate";
constexpr std::string_view falsee = "falsee";
constexpr std::string_view landReady = "landReady";
constexpr std::string_view landReadyN = "landReadyN";
constexpr std::string_view load = "load";
constexpr std::string_view CrossButton = "CrossButton";
constexpr std::string_view ProgressBarCount = "ProgressBarCount";
constexpr std::string_view Link = "Link";
}  // namespace calls

namespace inputs {
constexpr std::string_view Horizontal = "Horizontal";
constexpr std::string_view Vertical = "Vertical";
constexpr std::string_view KeyX = "x";
constexpr std::string_view KeyEscape = "Escape";
}  // namespace inputs

// Keys of the preferences store and the save store.
namespace keys {
constexpr std::string_view savedlevel = "savedlevel";
constexpr std::string_view leveltoloadz = "leveltoloadz";
constexpr std::string_view LevelComplted = "LevelComplted";
constexpr std::string_view RateUs = "RateUs";
constexpr std::string_view sound = "sound";
constexpr std::string_view OkPrivacy = "OkPrivacy";  // save store
// Ours: 1 once the last level has been won. "savedlevel" cannot tell that apart from reaching
// it, so the level selection's tick on the last level reads this instead.
constexpr std::string_view lastlevelwon = "lastlevelwon";
}  // namespace keys

}  // namespace sc
