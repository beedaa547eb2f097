// The GL the renderer draws with: OpenGL 3.3 core through epoxy on the desktop, OpenGL ES 3.0
// (WebGL2) in the browser. The few calls that differ are wrapped in gl.h.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

// What OpenGL ES 3.0 lacks of the calls the renderer makes, in its own terms.
inline void glDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }
inline void glMultiDrawArrays(GLenum mode, const GLint* first, const GLsizei* count, GLsizei draws) {
    for (GLsizei i = 0; i < draws; ++i) glDrawArrays(mode, first[i], count[i]);
}
#else
#include <epoxy/gl.h>
#endif
