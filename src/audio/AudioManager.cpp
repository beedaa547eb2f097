#include "audio/AudioManager.h"

namespace sc {

Ref<AudioManager> AudioManager::_Instance;

void AudioManager::firstFrame() {
    // The first manager to start keeps the post until its scene ends; a second one in the same
    // scene stays silent.
    if (!_Instance) _Instance = this;
}

void AudioManager::playOnce(ClipRef clip) {
    if (!clip) return;
    // Looked up on every request: the scene may add or remove the source while it runs.
    if (auto* source = getComponent<AudioSource>()) source->playOneShot(clip);
}

void AudioManager::buttonSound() {
    playOnce(ButtonClick);
}
void AudioManager::buttonSound1() {
    playOnce(ButtonClick1);
}
void AudioManager::levelFailSound() {
    playOnce(LevelFialSound);
}
void AudioManager::levelCompleteSound() {
    playOnce(LevelCompleteSound);
}
void AudioManager::txtWriteeSound() {
    playOnce(textSound);
}
void AudioManager::EnemyDeath() {
    playOnce(enemyDiedSound);
}
void AudioManager::OnPlayerPunchSound() {
    playOnce(playerPunch);
}
void AudioManager::OnEnemyPunchSound() {
    playOnce(enemyPunch);
}
void AudioManager::OnShootingSound() {
    playOnce(Shoot);
}
void AudioManager::OnHuntingFishSound(ClipRef clip) {
    playOnce(clip);
}
void AudioManager::OnHuntingFishSound() {}

void AudioManager::setMusicOn(bool on) {
    // The music source plays while its object is active.
    if (adSource.size() < 2) return;
    if (auto* music = adSource[1].get()) music->gameObject().setActive(on);
}

void AudioManager::PlayBgMusic() {
    setMusicOn(true);
}
void AudioManager::stopBgMusic() {
    setMusicOn(false);
}

SC_BEHAVIOUR(AudioManager);

}  // namespace sc
