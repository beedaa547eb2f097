// The hero's cape as a strip of cloth rather than a board: a few points hanging in a chain from
// his shoulders, carried by his motion, pulled down by their weight and streamed by the wind,
// kept at their lengths and never inside him (always behind his back and the backs of his legs).
// What it gives back are the turns of the cape's hinged lengths, for the figure's pose. Plain
// code with no GL, stepped by the renderer once a frame for each caped character.
#pragma once

#include <array>

#include "frame/math.h"

namespace sc::render {

class CapeCloth {
public:
    static constexpr int kLengths = 3;
    // Where the cape hangs from and how the body stands this frame, in world space: the cape's
    // joint, the torso's turn, and the figure's size (world metres per figure metre).
    struct Body {
        Vec3 anchor{};
        Quat torso = Quat::identity();
        float scale = 1;
    };
    // `lengths`: the figure-metre length of each hinged piece, top first.
    explicit CapeCloth(std::array<float, kLengths> lengths = {0.32f, 0.31f, 0.33f}) : lengths_(lengths) {}
    // Moves the cloth on by `dt` seconds (scaled game time: still while the game stands still).
    void step(const Body& body, float dt, Vec3 wind = {});
    // Each piece's turn about the torso's sideways axis in degrees, each relative to the one
    // above it (the first to the torso): positive swings its lower end backwards.
    std::array<float, kLengths> swings() const { return swings_; }
    // The points in world space, the anchor first.
    const std::array<Vec3, kLengths + 1>& points() const { return points_; }

private:
    void settle(const Body& body);
    std::array<float, kLengths> lengths_;
    std::array<Vec3, kLengths + 1> points_{}, previous_{};
    std::array<float, kLengths> swings_{};
    bool started_ = false;
};

}  // namespace sc::render
