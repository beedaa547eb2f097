// The component kinds that behaviours reach, with the operations they call.
// Settings are plain public members that scene files fill; the engine keeps its own state behind
// the operations (physics bodies, animation playback, agents, sound voices).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/assets.h"
#include "frame/math.h"
#include "frame/object.h"
#include "frame/schema.h"

namespace sc {

// ---------------------------------------------------------------------------------- physics

enum class ShapeKind { Box, Sphere, Capsule, Mesh, Heightfield };

struct PhysicsBody;  // engine side

// A solid collider or a trigger volume. Without a rigid body on its object it is static, or it
// follows its object when the object moves (hit volumes on limbs, doors, props).
class Collider : public Component {
public:
    static constexpr const char* kKindName = "Collider";
    ~Collider() override;

    ShapeKind shape = ShapeKind::Box;
    bool isTrigger = false;
    // A trigger volume that meets only the character controllers inside it, and tells both
    // sides of each touch as a contact (begins, stays, ends) the way two solid colliders touch,
    // while pushing and blocking nothing: the reach of a magic effect, whose listeners wait for
    // what it strikes. Ignored on a collider that is not a trigger.
    bool contactWithCharacters = false;
    Vec3 center{};
    Vec3 size{1, 1, 1};     // box
    float radius = 0.5f;    // sphere, capsule
    float height = 2.0f;    // capsule, along local Y
    // Mesh: triangles as consecutive vertex triples; heightfield: rows x cols heights.
    std::vector<Vec3> meshVertices;
    int heightRows = 0, heightCols = 0;
    float heightCellSize = 1.0f;
    std::vector<float> heights;

    void onAttached() override;
    void onLiveChanged(bool live) override;
    void onDestroyed() override;

    PhysicsBody* body = nullptr;  // engine side
};

class RigidBody : public Component {
public:
    static constexpr const char* kKindName = "RigidBody";
    ~RigidBody() override;
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;

    // Adds the force for one physics step (continuous mode), never as an impulse.
    void addForce(Vec3 force);
    Vec3 velocity() const;
    void setVelocity(Vec3 v);

    void onAttached() override;
    void onLiveChanged(bool live) override;
    void onDestroyed() override;

    PhysicsBody* body = nullptr;  // engine side: the body it drives
};

// A kinematic capsule moved by sweeps, with its own gravity and grounded flag. Its capsule is the
// object's collider for trigger and contact events.
class CharacterController : public Collider {
public:
    static constexpr const char* kKindName = "CharacterController";
    CharacterController() {
        shape = ShapeKind::Capsule;
        center = {0, 1, 0};
    }
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;
    float skinWidth = 0.02f;

    // Moves along the horizontal part of `velocity` (units per second) for this frame, with
    // gravity applied by the controller itself. True when grounded afterwards.
    bool simpleMove(Vec3 velocity);
    // Moves by `motion` this frame, sliding along what it meets; no gravity of its own.
    void move(Vec3 motion);
    bool isGrounded() const { return grounded_; }
    // Leaves the ground upwards at `upSpeed` (units per second); the controller's gravity
    // brings it down again through the following moves.
    void launch(float upSpeed) {
        verticalSpeed_ = upSpeed;
        grounded_ = false;
    }
    // Centre of the capsule in the object's local space.
    Vec3 capsuleCenter() const { return center; }


    // Engine side.
    bool grounded_ = false;
    float verticalSpeed_ = 0;
    Vec3 shove_{};  // what forces on its rigid body left it moving at, dying away
};

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* object = nullptr;
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
};

using LayerMask = std::uint32_t;

// ---------------------------------------------------------------------------------- animation

struct AnimatorState;  // engine side

class Animator : public Component {
public:
    static constexpr const char* kKindName = "Animator";
    ~Animator() override;
    std::string controller;  // name of content/animators/NAME.json
    // When set, the state's root motion carries the object through its character controller
    // (the control set-up of the hero and the human form); off for characters moved by code.
    bool applyRootMotion = false;

    void setBool(std::string_view name, bool value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    void setFloat(std::string_view name, float value);
    // Switches to the named state at once, without a transition.
    void play(std::string_view state);

    bool getBool(std::string_view name) const;
    float getFloat(std::string_view name) const;
    bool triggerSet(std::string_view name) const;
    std::string currentState() const;
    // The same name without a copy, good until the animator next changes state.
    std::string_view currentStateName() const;
    // Root motion of the current state, for the character's control set-up.
    float rootForwardSpeed() const;
    float rootTurnRate() const;

    void onLiveChanged(bool live) override;

    AnimatorState* state = nullptr;  // engine side
};

// ---------------------------------------------------------------------------------- navigation

struct NavAgentState;  // engine side

class NavAgent : public Component {
public:
    static constexpr const char* kKindName = "NavAgent";
    ~NavAgent() override;
    float speed = 3.5f;
    float acceleration = 8.0f;
    float angularSpeed = 120.0f;
    float stoppingDistance = 0.0f;
    float radius = 0.5f;
    float height = 2.0f;

    void setDestination(Vec3 target);
    Vec3 destination() const;
    bool hasPath() const;
    Vec3 velocity() const;

    void onLiveChanged(bool live) override;
    void onDestroyed() override;

    NavAgentState* agent = nullptr;  // engine side
};

// ---------------------------------------------------------------------------------- effects and view

class ParticleEffect : public Component {
public:
    static constexpr const char* kKindName = "ParticleEffect";
    bool playOnAwake = false;
    float duration = 1.0f;
    bool loop = false;
    Color color = Color::white();

    // Starts emitting; stop and then play restarts from the beginning.
    void play() {
        playing_ = true;
        startTime_ = -1;
        ++plays_;
    }
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    int timesPlayed() const { return plays_; }

    // Plays on switching on when `playOnAwake`; stops when switched off.
    void onLiveChanged(bool live) override;

    float startTime_ = -1;  // engine side: game time of the current play

private:
    bool playing_ = false;
    int plays_ = 0;
};

class LineRenderer : public Component {
public:
    static constexpr const char* kKindName = "LineRenderer";
    Vec3 points[2]{};
    float width = 0.05f;
    Color color = Color::red();
    void setPosition(int index, Vec3 p) {
        if (index == 0 || index == 1) points[index] = p;
    }
};

class Light : public Component {
public:
    static constexpr const char* kKindName = "Light";
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;
};

class Camera : public Component {
public:
    static constexpr const char* kKindName = "Camera";
    float depth = 0;
    float fieldOfView = 60;
    float nearPlane = 0.3f, farPlane = 1000;
};

// A wheeled vehicle on its object's rigid body (the bus): four wheels on springs that feel the
// ground by rays, an engine and brakes, and front wheels that steer. While `driven`, the
// player's stick (or keys) drives it: "Vertical" is the throttle (back brakes, then reverses),
// "Horizontal" steers. Offsets are in the object's own frame, in metres.
class Vehicle : public Component {
public:
    static constexpr const char* kKindName = "Vehicle";
    float halfTrack = 1.1f;      // wheels' distance from the centre line
    float frontAxle = 3.0f;      // forward offset of the front wheels
    float rearAxle = -3.0f;      // of the rear wheels
    float mountHeight = 0.9f;    // where the springs hang from, above the object's origin
    float wheelRadius = 0.5f;
    float suspensionRest = 0.5f;  // spring length at rest
    float suspensionStiffness = 30;
    float engineForce = 9000;     // newtons at full throttle, shared by the rear wheels
    float brakeForce = 300;
    float maxSteer = 32;          // degrees, at full lock
    float topSpeed = 16;          // metres per second: the engine gives nothing beyond it
    bool driven = true;

    void onLiveChanged(bool live) override;

    // Engine side: forward speed in metres per second, and whether each wheel touches ground.
    float speed_ = 0;
    int wheelsOnGround_ = 0;
};

// A camera rig that follows its parent (the hero) from behind and a little to one side, so that
// what lies ahead stays in view. The player can turn it round the hero (a drag on empty screen,
// the right mouse button, the right stick); left alone it eases back behind him. It pulls in
// when something solid stands between it and him.
class FollowCamera : public Component {
public:
    static constexpr const char* kKindName = "FollowCamera";
    float distance = 6.0f;       // behind the point it looks over, metres
    float minDistance = 1.2f;    // closest it pulls in
    float height = 1.6f;         // of that point above the parent's feet
    float side = 0.9f;           // to the right of it: the hero stands left of centre
    float pitch = 14.0f;         // degrees down, when left alone
    float ease = 2.5f;           // how quickly turns and recentring settle, per second
    float orbitSpeed = 0.3f;     // degrees per screen pixel of drag
    float stickSpeed = 150.0f;   // degrees per second at full right stick
    float recentreAfter = 1.5f;  // seconds without orbiting before it eases back behind
    // Holds its heading while the character runs across the view (one whose stick runs it
    // where it points); off, it follows the character's facing round (one that walks only
    // where it faces).
    bool holdsAcross = true;

    void onLiveChanged(bool live) override;

    // Engine side: where the rig points, in degrees, and how far it stands off.
    float yaw_ = 0, pitch_ = 0, distance_ = 0;
    bool placed_ = false;
    bool dragging_ = false;
    Vec3 dragFrom_{};
    double lastOrbit_ = -1e9, lastTime_ = -1;
    // When the stick was last pushed, and since when the hero has run away from the rig (< 0:
    // he is not).
    double lastPush_ = -1e9, awaySince_ = -1;
    // What framing a giant adds to its pitch and distance, eased in and out.
    float framePitch_ = 0, frameDistance_ = 0;
};

// Lamp and Tree are the city's street lamps and trees: drawn with the city's dressing, standing
// where their objects stand (a lamp's arm reaches along its forward axis).
enum class MeshKind { Box, Sphere, Capsule, Plane, None, Lamp, Tree };

class Renderer : public Component {
public:
    static constexpr const char* kKindName = "Renderer";
    MeshKind mesh = MeshKind::Box;
    Vec3 size{1, 1, 1};
    Vec3 offset{};
    // A jointed figure (content/figures/NAME.json) drawn instead of the mesh, fitted to `size`'s
    // height and posed by the nearest animator on this object or above it; empty for none.
    std::string figure;
    // The object's own copy of its material's colour.
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }

    Color color_ = Color::white();
};

// ---------------------------------------------------------------------------------- sound

class AudioSource : public Component {
public:
    static constexpr const char* kKindName = "AudioSource";
    ClipRef clip = nullptr;
    bool playOnEnable = false;
    bool loop = false;
    float volume = 1.0f;

    // Plays the clip once from its start, mixed over what the source already plays.
    void playOneShot(ClipRef clip);
    void play();
    void stop();
    bool isPlaying() const;

    void onLiveChanged(bool live) override;

    int voice_ = -1;  // engine side: the looping voice started by play()
};

// ---------------------------------------------------------------------------------- screen controls

// Placement of a control on its canvas, by anchors in [0, 1] of the canvas and an offset and size
// in reference-resolution pixels.
class RectLayout : public Component {
public:
    static constexpr const char* kKindName = "RectLayout";
    float anchorX = 0.5f, anchorY = 0.5f;  // 0,0 is the bottom left
    float offsetX = 0, offsetY = 0;
    float width = 100, height = 40;
    // Spans the whole screen instead (backdrops and dimmers reach under the banner and to the
    // edges); its children are still laid out in the parent's area.
    bool stretch = false;
};

class Canvas : public Component {
public:
    static constexpr const char* kKindName = "Canvas";
    float referenceWidth = 1280, referenceHeight = 720;
    int sortOrder = 0;
};

class Slider : public Component {
public:
    static constexpr const char* kKindName = "Slider";
    float minValue = 0, maxValue = 1;
    float value = 0;
    void setValue(float v) { value = v; }
};

class Image : public Component {
public:
    static constexpr const char* kKindName = "Image";
    Color color = Color::white();
    float fillAmount = 1.0f;
    // Drawn as this built-in icon ("lock", "tick", "star", "punch", ...) in `color` instead of a
    // plain rectangle; "panel" is a rounded card. Empty: a rectangle.
    std::string sprite;
    // Presentation only: the fill amount drawn as a full bar. The loading screen lets the level in
    // at 0.6, so its bar is full by then.
    float fullAt = 1.0f;
    void setFillAmount(float f) { fillAmount = clamp(f, 0.0f, 1.0f); }
};

// Presentation only: the control is laid out (drawn and pressed) only while the object at `watch`
// is active in the hierarchy as `whenActive` says: a won level's tick follows the next lock. With
// `pref` named instead, only while that preference holds a whole number other than 0: the last
// level's tick, which no lock follows.
class ShownWhile : public Component {
public:
    static constexpr const char* kKindName = "ShownWhile";
    std::string watch;
    bool whenActive = false;
    std::string pref;
};

// The minimap's place on the canvas: markers within `range` metres of the hero, north up, and
// the hero's facing as an arrow.
class Minimap : public Component {
public:
    static constexpr const char* kKindName = "Minimap";
    float range = 60;
};

// Presentation only: a bar filled from a character's health, e.g. the giant's, while its object
// at `source` is active and alive.
class HealthGauge : public Component {
public:
    static constexpr const char* kKindName = "HealthGauge";
    std::string source;
};

enum class TextAlign { Left, Center, Right };

class TextLabel : public Component {
public:
    static constexpr const char* kKindName = "TextLabel";
    std::string text;
    float fontSize = 24;
    Color color = Color::white();
    TextAlign align = TextAlign::Center;
    void setText(std::string t) { text = std::move(t); }
};

// A method bound to a control in the scene: the target behaviour, the method's name, and its
// constant argument.
struct Binding {
    ObjectId target = 0;  // the behaviour
    std::string method;
    MethodArg arg;
};

class Button : public Component {
public:
    static constexpr const char* kKindName = "Button";
    bool interactable = true;
    std::vector<Binding> onClick;
    void setInteractable(bool on) { interactable = on; }
};

// Pointer down and up bindings on any control.
class PointerEvents : public Component {
public:
    static constexpr const char* kKindName = "PointerEvents";
    std::vector<Binding> onPointerDown;
    std::vector<Binding> onPointerUp;
};

// ---------------------------------------------------------------------------------- platform packages

// Minimap marker on a scene object; removing it takes it off the map.
class MinimapMarker : public Component {
public:
    static constexpr const char* kKindName = "MinimapMarker";
    Color color = Color::red();
    // Immediate removal drops it in this frame; otherwise at the end of the frame.
    void remove(bool immediate);
    bool removed() const { return removed_; }

    bool removed_ = false;
    bool removedImmediately_ = false;
};

// A ground that can be dented. A crater is a bowl `size` * 0.6 across and `size` * 0.1 deep;
// the object's box collider becomes a height field at the first crater (cells of
// `heightCellSize`), so that what walks or rolls there drops into the dent too.
class TerrainDeformer : public Component {
public:
    static constexpr const char* kKindName = "TerrainDeformer";
    struct Crater {
        Vec3 position;
        float size;
    };
    float heightCellSize = 1.0f;
    void crater(Vec3 worldPosition, float size);  // platform/terrain.cpp
    std::vector<Crater> craters;
};

// An effect object that switches itself off a set time after it was switched on.
class SelfDeactivate : public Component {
public:
    static constexpr const char* kKindName = "SelfDeactivate";
    float seconds = 2.0f;
    void onLiveChanged(bool live) override;
    float activatedAt_ = -1;  // engine side
};

// The post-processing profile of a camera; the game only switches its vignette.
class PostProcessProfile : public Component {
public:
    static constexpr const char* kKindName = "PostProcessProfile";
    bool vignette = false;
    float vignetteIntensity = 0.45f;
    void setVignette(bool on) { vignette = on; }
};

}  // namespace sc
