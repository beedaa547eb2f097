// The schema of a scripted class: its fields in declaration order (and which of them a scene
// may set) and its named methods. Scene files bind through it, buttons, animation events and
// delayed calls reach methods by name through it, and the content checker validates against it.
//
// A behaviour declares its schema in a static `describe` function:
//
//   static void describe(sc::Schema<PlayerScript>& s) {
//       s.field("groundBreak", &PlayerScript::groundBreak);
//       s.field("h", &PlayerScript::h, sc::Private);
//       s.method("Jump", &PlayerScript::Jump);
//   }
//
// and registers it once in its source file with SC_BEHAVIOUR(PlayerScript).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "frame/assets.h"
#include "frame/math.h"
#include "frame/object.h"
#include "frame/routine.h"

namespace sc {

class Behaviour;
class StateHook;

enum class FieldType { Bool, Int, Float, Text, Vec3, Color, ObjectRef, ComponentRef, Template, Clip, List };

// One value as a scene file gives it, converted to the field's type by the loader.
struct FieldValue {
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Vec3 v{};
    Color c{};
    ObjectId ref = 0;
    TemplateRef tmpl{};
    ClipRef clip = nullptr;
};

struct FieldInfo {
    std::string name;
    FieldType type = FieldType::Int;
    FieldType elemType = FieldType::Int;  // for lists
    bool sceneSet = true;
    bool isEnum = false;
    // For references: what the target must be ("GameObject", "Slider", "EnemyScript", ...).
    std::string refKind;
    std::function<bool(const Object*)> accepts;
    std::function<void(void* self, const FieldValue&)> set;
    std::function<void(void* self, std::size_t n)> resize;
    std::function<void(void* self, std::size_t i, const FieldValue&)> setElem;
};

enum class ArgType { None, Int, Placement };

struct MethodArg {
    int i = 0;
    ObjectId placement = 0;  // a Transform
};

struct MethodInfo {
    std::string name;
    ArgType arg = ArgType::None;
    bool isPrivate = false;
    std::function<void(void* self, const MethodArg&)> call;
};

enum HandlerBit : unsigned {
    kCreated = 1u << 0,
    kFirstFrame = 1u << 1,
    kEveryFrame = 1u << 2,
    kAfterFrame = 1u << 3,
    kPhysicsStep = 1u << 4,
    kTriggerEntered = 1u << 5,
    kTriggerStays = 1u << 6,
    kContactBegins = 1u << 7,
    kContactStays = 1u << 8,
    kContactEnds = 1u << 9,
    kTouched = 1u << 10,
};

struct ClassInfo {
    std::string name;
    const std::type_info* type = nullptr;
    bool isStateHook = false;
    unsigned handlers = 0;  // HandlerBit set: the handlers the class overrides
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::function<std::unique_ptr<Behaviour>()> makeBehaviour;
    std::function<std::unique_ptr<StateHook>()> makeHook;

    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
};

// All scripted classes by name.
class ClassRegistry {
public:
    static ClassRegistry& instance();
    void add(ClassInfo info);
    const ClassInfo* find(std::string_view name) const;
    const ClassInfo* find(const std::type_info& type) const;
    const std::map<std::string, ClassInfo, std::less<>>& all() const { return classes_; }

private:
    std::map<std::string, ClassInfo, std::less<>> classes_;
};

constexpr bool Private = false;

namespace detail {

template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {
    using Elem = T;
};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <class T> constexpr const char* kindName();

template <class M> void describeValue(FieldInfo& f, FieldType& type) {
    if constexpr (std::is_same_v<M, bool>) type = FieldType::Bool;
    else if constexpr (std::is_enum_v<M>) {
        type = FieldType::Int;
        f.isEnum = true;
    } else if constexpr (std::is_same_v<M, int>) type = FieldType::Int;
    else if constexpr (std::is_same_v<M, float>) type = FieldType::Float;
    else if constexpr (std::is_same_v<M, std::string>) type = FieldType::Text;
    else if constexpr (std::is_same_v<M, Vec3>) type = FieldType::Vec3;
    else if constexpr (std::is_same_v<M, Color>) type = FieldType::Color;
    else if constexpr (std::is_same_v<M, TemplateRef>) type = FieldType::Template;
    else if constexpr (std::is_same_v<M, ClipRef>) type = FieldType::Clip;
    else if constexpr (IsRef<M>::value) {
        using T = typename IsRef<M>::Target;
        type = std::is_same_v<T, GameObject> ? FieldType::ObjectRef : FieldType::ComponentRef;
        f.refKind = T::kKindName;
        f.accepts = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
    } else static_assert(sizeof(M) == 0, "unsupported field type");
}

template <class M> void assign(M& slot, const FieldValue& v) {
    if constexpr (std::is_same_v<M, bool>) slot = v.b;
    else if constexpr (std::is_enum_v<M>) slot = static_cast<M>(v.i);
    else if constexpr (std::is_same_v<M, int>) slot = v.i;
    else if constexpr (std::is_same_v<M, float>) slot = v.f;
    else if constexpr (std::is_same_v<M, std::string>) slot = v.s;
    else if constexpr (std::is_same_v<M, Vec3>) slot = v.v;
    else if constexpr (std::is_same_v<M, Color>) slot = v.c;
    else if constexpr (std::is_same_v<M, TemplateRef>) slot = v.tmpl;
    else if constexpr (std::is_same_v<M, ClipRef>) slot = v.clip;
    else if constexpr (IsRef<M>::value) slot.setId(v.ref);
}

}  // namespace detail

template <class C> class Schema {
public:
    explicit Schema(ClassInfo& info) : info_(info) {}

    // A field in declaration order. Pass sc::Private for fields the scene may not set.
    template <class M> Schema& field(const char* name, M C::*member, bool sceneSet = true) {
        FieldInfo f;
        f.name = name;
        f.sceneSet = sceneSet;
        if constexpr (detail::IsVector<M>::value) {
            using E = typename detail::IsVector<M>::Elem;
            f.type = FieldType::List;
            detail::describeValue<E>(f, f.elemType);
            f.resize = [member](void* self, std::size_t n) { (static_cast<C*>(self)->*member).resize(n); };
            f.setElem = [member](void* self, std::size_t i, const FieldValue& v) {
                detail::assign<E>((static_cast<C*>(self)->*member)[i], v);
            };
        } else {
            detail::describeValue<M>(f, f.type);
            f.set = [member](void* self, const FieldValue& v) { detail::assign<M>(static_cast<C*>(self)->*member, v); };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A named method: no argument, one whole number, or one placement (a Transform).
    // Methods returning a Routine start it as a timed routine when called by name.
    Schema& method(const char* name, void (C::*fn)(), bool isPublic = true) {
        return add(name, ArgType::None, isPublic, [fn](void* self, const MethodArg&) { (static_cast<C*>(self)->*fn)(); });
    }
    Schema& method(const char* name, void (C::*fn)(int), bool isPublic = true) {
        return add(name, ArgType::Int, isPublic, [fn](void* self, const MethodArg& a) { (static_cast<C*>(self)->*fn)(a.i); });
    }
    Schema& method(const char* name, void (C::*fn)(Transform*), bool isPublic = true) {
        return add(name, ArgType::Placement, isPublic, [fn](void* self, const MethodArg& a) {
            (static_cast<C*>(self)->*fn)(dynamic_cast<Transform*>(resolveObject(a.placement)));
        });
    }
    Schema& method(const char* name, Routine (C::*fn)(), bool isPublic = true);

private:
    Schema& add(const char* name, ArgType arg, bool isPublic, std::function<void(void*, const MethodArg&)> call) {
        info_.methods.push_back(MethodInfo{name, arg, !isPublic, std::move(call)});
        return *this;
    }
    ClassInfo& info_;
};

}  // namespace sc
