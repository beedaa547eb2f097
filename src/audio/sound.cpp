#include "audio/sound.h"

#include "audio/AudioManager.h"

namespace sc {

void sound::firstFrame() {
    // A switch the player turned off in an earlier scene or run shows as off, not as the
    // scene's default face. Never chosen: the scene's faces stand.
    if (prefs::hasKey(keys::sound)) showFace(prefs::getInt(keys::sound, 1) != 0);
}

void sound::showFace(bool on) {
    if (auto* o = musicon.get()) o->setActive(on);
    if (auto* o = musicoff.get()) o->setActive(!on);
}

void sound::soundon() {
    prefs::setInt(keys::sound, 1);
    audio::setListenerPaused(false);
    audio::setMasterMuted(false);
    showFace(true);
    if (auto* manager = AudioManager::_Instance.get()) manager->buttonSound();
}

void sound::soundoff() {
    prefs::setInt(keys::sound, 0);
    audio::setListenerPaused(true);
    audio::setMasterMuted(true);
    showFace(false);
    // Silenced by the pause just set, like every other sound from here on.
    if (auto* manager = AudioManager::_Instance.get()) manager->buttonSound();
}

SC_BEHAVIOUR(sound);

}  // namespace sc
