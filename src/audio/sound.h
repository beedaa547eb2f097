// The sound on/off switch of the menus: two faces, one shown at a time.
//
// The choice is the player's: it is stored under "sound" and held as the master mute, which
// only this switch changes, so pausing and resuming a level no longer undo it. The listener
// pause is still set and cleared as before, so the switch also silences and resumes playback
// at once.
#pragma once

#include "frame/frame.h"

namespace sc {

class sound : public Behaviour {
public:
    Ref<GameObject> musicon;   // shown while sound is on
    Ref<GameObject> musicoff;  // shown while sound is off

    static void describe(Schema<sound>& s) {
        s.field("musicon", &sound::musicon);
        s.field("musicoff", &sound::musicoff);
        s.method("soundon", &sound::soundon);
        s.method("soundoff", &sound::soundoff);
    }

    void firstFrame() override;
    void soundon();
    void soundoff();

private:
    void showFace(bool on);
};

}  // namespace sc
