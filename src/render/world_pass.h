// The world pass: the 3D picture through the rendering camera.
//
// Per frame: the sun's shadow map (city, shapes, figures), then into a multisampled target the
// sky, the city, the scene's shapes, the posed figures, craters and effects, all lit by the sun
// and the scene's other lights and fading into the haze; then the target is resolved onto the
// window and the hero's damage flash laid over it. What it keeps from frame to frame (poses in
// progress, trails, sparks, the camera's shake) is only for the picture: the world is read,
// never changed.
#pragma once

#include "render/gl_api.h"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "frame/math.h"
#include "frame/object.h"
#include "render/city.h"
#include "render/figure.h"
#include "render/geometry.h"
#include "render/gl.h"
#include "render/pose.h"
#include "render/sun_box.h"

namespace sc {
class Renderer;
class Animator;
class ParticleEffect;
}  // namespace sc

namespace sc::host {
class Engine;
class World;
}  // namespace sc::host

namespace sc::render {

struct GpuMesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
};

// A piece of a large batch with the box it fills, so that what is out of view is skipped. Its
// triangles are in the order of their surfaces: those of surface s start at `at[s]`.
struct MeshTile {
    static constexpr int kSurfaces = 6;
    GLint first = 0;
    GLsizei count = 0;
    Vec3 lo{}, hi{};
    std::array<GLint, kSurfaces + 1> at{};
};
constexpr int kAllSurfaces = -1;

class WorldPass {
public:
    explicit WorldPass(std::string contentDir);
    ~WorldPass();
    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }

    // Draws the world at the drawable size and leaves it in the window's framebuffer.
    void draw(host::Engine& engine, int width, int height);

    // Settings a benchmark or a slow machine may change.
    struct Quality {
        // Chosen to keep a software GL near its frame budget: multisampling costs as much as the
        // rest of the picture there, and a 1024 map still gives 8 cm texels over the sun's box.
        int samples = 0;         // multisampling; 0 or 1 draws without it
        int shadowSize = 1024;   // texels along a side of the sun's shadow map; 0: no shadows
        // The 3D picture is drawn at most this many pixels and stretched to the window, so a big
        // window costs no more than a middling one; 0 draws at the window's own size.
        long maxPixels = 1280L * 720;
        bool cloth = true;       // capes as cloth; off, they keep the pose clips' swing
    };
    void setQuality(Quality q);
    // The quality the player's settings ask for over `base` (what the game starts with): the
    // share of the window's pixels along a side (0 or less: base's cap), the shadows (0 none, 1
    // normal, 2 fine) and the multisampling; a negative value leaves base's choice.
    static Quality chosen(const Quality& base, float resolution, float shadows, float samples, int width, int height);
    const Quality& quality() const { return quality_; }
    // Triangles and draw calls of the last frame, for the benchmark's report.
    long lastTriangles() const { return triangles_; }
    long lastDrawCalls() const { return drawCalls_; }
    // How many times the city's part of the sun's map has been drawn since the pass was made.
    long cityShadowDraws() const { return cityShadowDraws_; }
    // The next frame draws the city's part of the sun's map afresh rather than from its copy.
    void forgetCityShadow() { cityShadowValid_ = false; }
    // The depths of the sun's map as the last frame left it, row by row from 0 (near) to 1;
    // empty without shadows. Reads the GL back, so only for tests.
    std::vector<float> shadowMapDepths();

private:
    struct Shape;
    struct FigureDraw;
    struct Character;
    struct Burst;
    struct Frame;

    void ensureTargets(int width, int height, bool scaled);
    void ensureCity(host::World& world);
    void gather(host::World& world, Frame& f);
    void notice(host::World& world, Frame& f);
    void shadowPass(Frame& f);
    void drawCityShadow(const Mat4& lightViewProj, Vec3 towards);
    void scenePass(Frame& f, bool depthOnly);
    void drawSky(Frame& f);
    void drawCraters(Frame& f);
    void drawRoad(const Frame& f);
    void drawEffects(Frame& f);
    void drawFlash(host::World& world, int width, int height);

    void drawMesh(const GpuMesh& m, const Mat4& model, Color tint, Vec3 emissive = {});
    // The tiles a view sees, nearest first.
    std::vector<const MeshTile*> visibleTiles(const std::vector<MeshTile>& tiles, const Mat4& viewProj, Vec3 eye) const;
    // Draws those tiles' triangles of one surface, or all of them with kAllSurfaces.
    void drawTiles(const GpuMesh& m, const std::vector<const MeshTile*>& tiles, int surface);
    // The lit program for one case (world_shaders.h), its frame's settings given on first use in
    // a frame: a surface's shading, with the point lights or without, for figures or not.
    void useLit(Surface s, const Frame& f, bool pointLights, bool skinned = false);
    void useDepth(bool skinned);
    GpuMesh upload(const MeshData& data, GLenum usage = GL_STATIC_DRAW);
    const GpuMesh* figureMesh(const Figure& fig, bool forShadow);
    void useProgram(GLuint program);

    std::string contentDir_;
    bool ready_ = false;
    std::string error_;
    Quality quality_;

    struct LitUniforms {
        GLint viewProj = -1, model = -1, parts = -1, tint = -1, partTint = -1, emissive = -1, lightViewProj = -1;
        GLint sunDir = -1, sunColor = -1, skyColor = -1, groundColor = -1, fogColor = -1, fogDensity = -1, camPos = -1;
        GLint points = -1, pointPos = -1, pointColor = -1, pointRange = -1, shadowMap = -1;
    };
    struct Program {
        GLuint id = 0;
        LitUniforms u;
        long frame = -1;  // whose settings it holds
    };
    // Every case of the lit program (see world_shaders.h for why there are so many), by
    // litCase(); the depth programs of the sun's map, plain and for figures.
    static constexpr int kSurfaces = 6;
    static int litCase(int surface, bool skinned, bool pointLights, bool shadows) {
        return surface | (skinned ? 8 : 0) | (pointLights ? 16 : 0) | (shadows ? 32 : 0);
    }
    std::array<Program, 64> lit_{};
    Program depth_, depthSkinned_;
    GLuint sky_ = 0, sprite_ = 0, flat_ = 0;
    GLuint current_ = 0;
    const Program* using_ = nullptr;  // the lit or depth program in use
    long frameSerial_ = 0;
    GpuMesh box_, sphere_, capsule_, plane_, bowl_, sprites_, lines_, fullscreen_;

    // The multisampled target, the smaller-than-window target and the shadow map.
    GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    int targetW_ = 0, targetH_ = 0, targetSamples_ = 0;
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    int sceneW_ = 0, sceneH_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowBuilt_ = 0;
    // The city's part of the sun's map, kept while the sun's box stays in its cell: each frame
    // starts the map from a copy of it and adds only what moves.
    GLuint cityShadowFbo_ = 0, cityShadowTex_ = 0;
    bool cityShadowValid_ = false;
    SunBox cityShadowBox_;
    long cityShadowDraws_ = 0;

    // The dressed city of the running scene.
    long cityGeneration_ = -1;
    std::string cityScene_;
    std::size_t citySignature_ = 0;
    GpuMesh city_, ground_;
    std::vector<MeshTile> cityTiles_, roadTiles_;
    CityLayout cityLayout_;
    float street_ = 0;  // height of the road surface
    std::vector<ObjectId> cityObjects_;  // drawn as part of the city, not as shapes

    FigureLibrary figures_;
    ClipLibrary clips_;
    std::size_t figureProblemsTold_ = 0, clipProblemsTold_ = 0;
    std::unordered_map<std::string, GpuMesh> figureMeshes_;
    float farReach_ = 0;                        // how far off the city's far end stands, for the haze
    Vec3 haze_{0.74f, 0.82f, 0.9f};             // the last frame's haze, which the window is cleared to
    std::unordered_map<ObjectId, std::unique_ptr<Character>> characters_;
    std::vector<Burst> bursts_;
    std::unordered_map<ObjectId, std::deque<Vec3>> trails_;
    std::unordered_map<ObjectId, int> effectPlays_;
    float shake_ = 0;
    float flash_ = 0;
    int lastHealth_ = -1;
    long sceneSeen_ = -1;
    double lastNow_ = 0;

    long triangles_ = 0, drawCalls_ = 0;
    std::vector<GLint> firsts_;    // the pieces of one drawTiles call
    std::vector<GLsizei> counts_;
    GLint maxSamples_ = 0;
};

}  // namespace sc::render
