// JavaScript the game links: SDL's sound calls emscripten's autoResumeAudioContext and dynCall
// from its own JavaScript, which the linker cannot see, so the game asks for them here.
mergeInto(LibraryManager.library, {
  sc_web_keep_sdl_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  sc_web_keep_sdl_helpers: function () {},
});
