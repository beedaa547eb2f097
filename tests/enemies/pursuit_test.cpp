// Brawlers and gunmen running at the hero, and the agents that follow him, on the real host.
#include "enemies/CubeFollow.h"
#include "enemies/DetectPlayer.h"
#include "enemies/EnemyScript.h"
#include "enemies/EnemyShoot.h"
#include "enemies/NavFollow.h"
#include "enemies/enemy_fixture.h"

using namespace sc;

namespace {

// Stands for the physics overlap of the hero with a detection volume: on every physics step
// the volume's object hears that the hero stays inside.
class HeroInVolume : public Behaviour {
public:
    Ref<GameObject> volume;
    Ref<Collider> heroCollider;
    // Disabling this behaviour is how a test takes the hero out of the volume, since the stay
    // events then stop.
    void physicsStep() override {
        if (volume && heroCollider)
            host::Engine::current().world().sendTrigger(*volume, *heroCollider, kTriggerStays);
    }
    static void describe(Schema<HeroInVolume>&) {}
};
SC_BEHAVIOUR(HeroInVolume);

// Picks the detection script under test: DetectPlayer for the brawler, EnemyShoot for the gunman.
enum class Kind { Brawler, Gunman };

struct Pursuit : sc::testing::EnemyArena {
    GameObject* body = nullptr;
    GameObject* volume = nullptr;
    GameObject* captain = nullptr;
    Animator* anim = nullptr;
    CharacterController* cc = nullptr;
    EnemyScript* enemy = nullptr;
    HeroInVolume* overlap = nullptr;

    // An enemy at the origin whose detection volume is a child; the hero is placed by the test.
    void build(Kind kind) {
        body = engine.spawn(kind == Kind::Brawler ? "Brawler" : "Gunman");
        anim = body->addComponent<Animator>();
        cc = body->addComponent<CharacterController>();
        // Set by hand because the arena has no floor, and an enemy off the ground does not run.
        cc->grounded_ = true;
        enemy = engine.add<EnemyScript>(body);
        captain = engine.spawn("Captain");
        // Placed along -x while tests put the hero along +z, so the direction of a run tells which
        // of the two it aims at.
        captain->transform().setPosition({-100, 0, 0});
        volume = engine.spawn("Detection", body);
        // Both detection scripts take the same five fields, so one generic setter serves either
        // type.
        auto configure = [&](auto& d) {
            d.anim = anim;
            d.enemy = &body->transform();
            d.enemyScript = enemy;
            d.captain = captain;
            d.cc = cc;
        };
        if (kind == Kind::Brawler) engine.add<DetectPlayer>(volume, configure);
        else engine.add<EnemyShoot>(volume, configure);
        overlap = engine.add<HeroInVolume>(engine.spawn("Overlap"), [&](HeroInVolume& h) {
            h.volume = volume;
            h.heroCollider = hero->getComponent<Collider>();
            // Silent until heroInside(true), so that a test can place the hero before the first
            // stay event is sent.
            h.setEnabled(false);
        });
        engine.frame();  // first frames: the detection volume finds the hero by tag
    }
    void heroInside(bool on) { overlap->setEnabled(on); }
    void placeHero(Vec3 p) { hero->transform().setPosition(p); }
    Vec3 bodyAt() const { return body->transform().position(); }
    bool facesHero() const {
        const Vec3 want = (hero->transform().position() - bodyAt()).normalized();
        return dot(body->transform().forward(), want) > 0.999f;
    }
    // The kinds show an attack differently: the brawler sets a trigger, which stays set until
    // consumed or reset, and the gunman holds a bool that running lowers again.
    bool attacked(Kind kind) const {
        return kind == Kind::Brawler ? anim->triggerSet(params::Punch) : anim->getBool(params::Shoot);
    }
};

struct PursuitOfEachKind : Pursuit, ::testing::WithParamInterface<Kind> {};

TEST_P(PursuitOfEachKind, FarHeroIsRunAtFromTheCaptainsSideAtSpeedPerGameSecond) {
    build(GetParam());
    placeHero({0, 0, 5});
    // Raised beforehand so that the run has to lower it; otherwise a false value would prove
    // nothing.
    anim->setBool(params::Shoot, true);
    heroInside(true);
    engine.runFor(1.0f);
    EXPECT_TRUE(anim->getBool(params::Run));
    EXPECT_FALSE(anim->getBool(params::Shoot));
    EXPECT_FALSE(attacked(GetParam()));
    // One second at 10 units a second leads to x = -10. The tolerance of 0.25 is the way covered
    // in a fortieth of a second.
    EXPECT_NEAR(bodyAt().x, -10, 0.25f) << "10 units a second, towards the captain, not the hero";
    EXPECT_NEAR(bodyAt().z, 0, 1e-4f);
    EXPECT_TRUE(facesHero());

    // runFor counts real seconds here: at half scale one of them holds half a second of game time,
    // so the enemy goes 5 units further, to -15. Ignoring the scale would bring it to -20.
    time::setScale(0.5f);
    engine.runFor(1.0f);
    EXPECT_NEAR(bodyAt().x, -15, 0.25f) << "speed counts game time";
}

TEST_P(PursuitOfEachKind, CloseHeroIsAttackedWithoutMoving) {
    build(GetParam());
    placeHero({0, 0, 0.5f});
    heroInside(true);
    engine.frames(3);
    EXPECT_FALSE(anim->getBool(params::Run));
    EXPECT_TRUE(attacked(GetParam()));
    // Compared exactly, since a close hero must cause no step at all, not merely a small one.
    EXPECT_EQ(bodyAt(), Vec3{});
    EXPECT_TRUE(facesHero());
}

TEST_P(PursuitOfEachKind, HeroExactlyAtTheAttackDistanceIsNeitherRunAtNorAttacked) {
    build(GetParam());
    placeHero({0, 0, 1});
    heroInside(true);
    engine.frames(3);
    // At exactly 1 unit the Run flag goes up, yet the body stays and no attack starts: moving
    // needs more than 1 and attacking needs less.
    EXPECT_TRUE(anim->getBool(params::Run));
    EXPECT_FALSE(attacked(GetParam()));
    EXPECT_EQ(bodyAt(), Vec3{});
}

TEST_P(PursuitOfEachKind, OffTheGroundTheEnemyStandsButStillFacesAndAttacks) {
    build(GetParam());
    cc->grounded_ = false;
    // The far place comes first because the attack is checked after the loop, with the hero left
    // about 0.42 units away. That second place is also 45 degrees off the enemy's first heading,
    // so facing him takes a real turn.
    for (Vec3 at : {Vec3{0, 0, 5}, Vec3{0.3f, 0, 0.3f}}) {
        SCOPED_TRACE(toString(at));
        placeHero(at);
        heroInside(true);
        engine.frames(3);
        EXPECT_EQ(bodyAt(), Vec3{});
        EXPECT_TRUE(facesHero());
    }
    EXPECT_TRUE(attacked(GetParam()));
}

TEST_P(PursuitOfEachKind, OtherCollidersAndDeadEnemiesPursueNothing) {
    build(GetParam());
    placeHero({0, 0, 0.5f});
    auto* stranger = striker(tags::Enemy);
    // The same spot as the hero, so the collider's identity is the only thing that can hold back
    // the attack.
    stranger->transform().setPosition({0, 0, 0.5f});
    for (int i = 0; i < 5; ++i) stay(volume, stranger);
    EXPECT_FALSE(anim->getBool(params::Run));
    EXPECT_FALSE(attacked(GetParam()));

    // The hero is now the one inside and 5 units off, a distance at which a living enemy would
    // run.
    enemy->death = true;
    placeHero({0, 0, 5});
    heroInside(true);
    engine.frames(5);
    EXPECT_FALSE(anim->getBool(params::Run));
    EXPECT_EQ(bodyAt(), Vec3{});
}

TEST_P(PursuitOfEachKind, BeforeTheHeroIsFoundByTagNothingIsMeasuredOrAttacked) {
    build(GetParam());
    placeHero({0, 0, 0.5f});
    // The scene's first physics step comes before the first frame's tag search.
    auto* late = engine.spawn("LateVolume", body);
    // This repeats the fixture's wiring on a second volume, because the one made by build() has
    // already had its first frame.
    auto configure = [&](auto& d) {
        d.anim = anim;
        d.enemy = &body->transform();
        d.enemyScript = enemy;
        d.captain = captain;
        d.cc = cc;
    };
    if (GetParam() == Kind::Brawler) engine.add<DetectPlayer>(late, configure);
    else engine.add<EnemyShoot>(late, configure);
    // Sent by hand before another frame runs, so the late volume has not yet looked for the hero.
    // He stands 0.5 units away, close enough for an attack had the distance been measured.
    stay(late, hero);
    EXPECT_FALSE(anim->getBool(params::Run));
    EXPECT_FALSE(attacked(GetParam())) << "no attack on a distance never measured";
}

// Runs each shared test once per kind; the names returned here replace the bare index in the test
// names.
INSTANTIATE_TEST_SUITE_P(Enemies, PursuitOfEachKind, ::testing::Values(Kind::Brawler, Kind::Gunman),
                         [](const auto& info) { return info.param == Kind::Brawler ? "Brawler" : "Gunman"; });

TEST_F(Pursuit, GunmanLowersItsGunAtTheFirstRunStepThatMovesIt) {
    build(Kind::Gunman);
    placeHero({0, 0, 0.5f});
    heroInside(true);
    engine.frames(3);
    ASSERT_TRUE(anim->getBool(params::Shoot));
    // The same overlap goes on while the hero moves from 0.5 to 5 units away, so the gun is
    // lowered by the change of distance and not by his leaving the volume.
    placeHero({0, 0, 5});
    engine.frames(3);
    EXPECT_FALSE(anim->getBool(params::Shoot));
    EXPECT_LT(bodyAt().x, 0);
}

TEST_F(Pursuit, GunmanFindsTheAgentAndFollowerOfItsEnemy) {
    auto* giantBody = engine.spawn("Gunman");
    auto* agent = giantBody->addComponent<NavAgent>();
    auto* follow = engine.add<NavFollow>(giantBody);
    // Left unconfigured on purpose of the check: the agent and follower must be found through the
    // parent object, not handed over.
    auto* shoot = engine.add<EnemyShoot>(engine.spawn("Detection", giantBody));
    engine.frame();
    EXPECT_EQ(shoot->nav.get(), agent);
    EXPECT_EQ(shoot->navFollow.get(), follow);
}

TEST_F(Pursuit, FollowersRetargetTheirAgentEveryFrame) {
    auto* follower = engine.spawn("Giant");
    auto* heroAgent = follower->addComponent<NavAgent>();
    engine.add<NavFollow>(follower);
    auto* cube = engine.spawn("Cube");
    auto* chaser = engine.spawn("Chaser");
    auto* cubeAgent = chaser->addComponent<NavAgent>();
    // The cube is assigned by hand, whereas NavFollow above is given no target and must find the
    // hero itself.
    engine.add<CubeFollow>(chaser, [&](CubeFollow& c) { c.cube = cube; });

    for (Vec3 at : {Vec3{3, 0, 4}, Vec3{-7, 0, 2}, Vec3{5, 1, -9}}) {
        placeHero(at);
        // Twice the hero's position, (6, 0, 8) for (3, 0, 4), so an agent sent to the wrong target
        // would show. One frame per place means a destination set only once would fail on the
        // second.
        cube->transform().setPosition(at * 2);
        engine.frame();
        EXPECT_EQ(heroAgent->destination(), at);
        EXPECT_EQ(cubeAgent->destination(), at * 2);
    }
}

}  // namespace
