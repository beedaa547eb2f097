// A sound clip made in code, for fixtures that need a clip without a sound file.
#pragma once

#include <string>

#include "frame/assets.h"

namespace sc::test {

class NamedClip final : public AudioClip {
public:
    explicit NamedClip(std::string name, float seconds = 0.5f) : name_(std::move(name)), seconds_(seconds) {}
    const std::string& name() const override { return name_; }
    float seconds() const override { return seconds_; }

private:
    std::string name_;
    float seconds_;
};

}  // namespace sc::test
