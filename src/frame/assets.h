// Assets that scenes refer to by name: object templates and sound clips.
// They are loaded once and live for the whole run, so plain pointers to them stay valid.
#pragma once

#include <string>

namespace sc {

// A reusable object description (content/templates/NAME.json, or an object of a scene used as
// the original of a clone).
class Template {
public:
    virtual ~Template() = default;
    virtual const std::string& name() const = 0;
};

// A field that names a template. Absent when the scene sets none.
struct TemplateRef {
    const Template* asset = nullptr;
    explicit operator bool() const { return asset != nullptr; }
    bool operator==(const TemplateRef&) const = default;
};

class AudioClip {
public:
    virtual ~AudioClip() = default;
    virtual const std::string& name() const = 0;
    virtual float seconds() const = 0;
};

// A field that names a sound clip; nullptr when the scene sets none.
using ClipRef = const AudioClip*;

}  // namespace sc
