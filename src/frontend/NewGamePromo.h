// A promotion button that opens the address the scene gives it.
#pragma once

#include <string>

#include "frame/frame.h"

namespace sc {

class NewGamePromo : public Behaviour {
public:
    // An empty address is handed on unchanged.
    std::string str;

    static void describe(Schema<NewGamePromo>& s) {
        s.field("str", &NewGamePromo::str);
        s.method("_OnPromo", &NewGamePromo::_OnPromo);
    }

    void _OnPromo();
};

}  // namespace sc
