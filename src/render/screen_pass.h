// The screen pass: canvases and their controls, icons, text, health bars, the minimap, the
// vignette, the on-screen stick and the adverts, over the world.
//
// Everything on the screen is drawn through one shader from one vertex batch per frame, in the
// order the controls are laid out: plain and rounded rectangles, discs and rings, the built-in
// icons (signed-distance shapes in the shader, sharp at any size) and text from the font's
// distance-field atlas. Quads are written counter-clockwise as seen on the screen (y up).
#pragma once

#include "render/gl_api.h"

#include <map>
#include <string>
#include <vector>

#include "frame/math.h"
#include "frame/object.h"
#include "host/ui/ui.h"
#include "render/text.h"

namespace sc::host {
class Engine;
struct ControlView;
}  // namespace sc::host

namespace sc {
class GameObject;
}

namespace sc::render {

class ScreenPass {
public:
    // Compiles its shader and reads the font from the content folder; problems go to `error`.
    ScreenPass(const std::string& contentDir, std::string& error);
    ~ScreenPass();

    void draw(host::Engine& engine, int width, int height, bool interstitial);
    // The on-screen joystick; `knob` is the stick's offset in [-1, 1].
    void drawStick(Vec3 centre, float radius, Vec3 knob, int width, int height);

private:
    enum Shape : int { Solid = 0, Rounded = 1, Glyph = 2, Ring = 3, IconBase = 10 };
    // One quad of the batch: corners, a shape, local coordinates and the shape's parameters.
    void quad(float x0, float y0, float x1, float y1, Color c, int shape, float p0 = 0, float p1 = 0);
    void quadUv(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c, int shape,
                float p0, float p1);
    void rect(float x0, float y0, float x1, float y1, Color c) { quad(x0, y0, x1, y1, c, Solid); }
    void rounded(float x0, float y0, float x1, float y1, float radius, Color c);
    void disc(float cx, float cy, float r, Color c);
    void ring(float cx, float cy, float r, float thickness, Color c);
    // A built-in icon by name inside the square centred in the rectangle; false if unknown.
    bool icon(const std::string& name, float x0, float y0, float x1, float y1, Color c, float turn = 0);
    // Text in the rectangle, shrunk to fit it; align 0 left, 1 centre, 2 right.
    void text(const std::string& s, float x0, float y0, float x1, float y1, float px, Color c, int align,
              bool shadow = true);

    void control(host::Engine& engine, const host::ControlView& v);
    // The HUD's reds and greens as a player with red-green colour blindness tells them apart,
    // when the settings ask for it (see safeColour).
    Color palette(Color c) const;
    float textScale_ = 1;
    bool safeColours_ = false;
    // The key or button of a control in the compact HUD's row.
    void prompt(host::Engine& engine, const host::ControlView& v);
    void minimap(host::Engine& engine, float x0, float y0, float x1, float y1, float range);
    void gauge(const GameObject& source, float x0, float y0, float x1, float y1, Color c);
    float shownFill(ObjectId id, float fill, float fullAt);
    void flush(int width, int height);
    void uploadAtlas();

    // The shader of one kind of shape (the kinds are numbered as in Shape and iconId).
    struct Program {
        GLuint id = 0;
        GLint proj = -1, atlas = -1;
    };
    // Made on first use; nullptr (and the compiler's words in `error`) when it does not build.
    const Program* program(int kind, std::string& error);

    std::map<int, Program> programs_;
    GLuint vignette_ = 0;
    GLint vignetteProj_ = -1, vignetteIntensity_ = -1;
    GLuint vao_ = 0, vbo_ = 0, atlas_ = 0;
    int atlasVersion_ = -1;
    std::vector<float> batch_;
    Font font_;
    double time_ = 0;  // real seconds, for the few controls that move
    host::ScreenRect ringAt_;  // where the focused control was laid out this frame
    struct Fill {
        float value = -1;
        double since = 0;
        float step = 0;
    };
    std::map<ObjectId, Fill> fills_;
};

}  // namespace sc::render
