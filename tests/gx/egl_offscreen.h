// A surfaceless EGL context of Mesa's software OpenGL ES 3 drawing into a frame buffer object of
// colour and depth: where the tests and benchmarks draw the graphics library's scenes again.
#pragma once
#include <cstdlib>
#include <string>

#if FC_HAVE_EGL
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

namespace gxtest {

// Owns an EGL display and context and gives GL a frame buffer object to draw into in place of a
// window. Open fills the members in step by step and returns at the first failure, leaving what it
// has got so far for the destructor to release. After a successful Open, drawing lands in that
// frame buffer object until the caller binds another.
class EglOffscreen {
public:
    EglOffscreen() = default;
    EglOffscreen(const EglOffscreen&) = delete;
    EglOffscreen& operator=(const EglOffscreen&) = delete;
    ~EglOffscreen() {
        // Handles that Open never reached still hold their EGL_NO_ values, so a partly opened
        // object is torn down only as far as it got. The context is released first, since EGL puts
        // off destroying one that is still current.
        if (m_display != EGL_NO_DISPLAY) {
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (m_context != EGL_NO_CONTEXT) eglDestroyContext(m_display, m_context);
            eglTerminate(m_display);
        }
    }

    // Makes the context current with a width × height frame buffer object bound; false with a
    // message when something is missing.
    bool Open(int width, int height, std::string& error) {
        // Set before the display is initialised, since Mesa reads it when choosing a driver; the
        // last argument replaces a value already in the environment.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        auto getDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getDisplay) return Fail(error, "EGL has no eglGetPlatformDisplayEXT");
        m_display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major, minor;
        if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, &major, &minor))
            return Fail(error, "no surfaceless EGL display");
        const EGLint attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        EGLConfig config;
        // Stays 0 when no config matches, and the context is then requested without one.
        EGLint n = 0;
        eglChooseConfig(m_display, attrs, &config, 1, &n);
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        m_context = eglCreateContext(m_display, n ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttrs);
        if (m_context == EGL_NO_CONTEXT) return Fail(error, "cannot create an OpenGL ES 3 context");
        if (!eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
            return Fail(error, "cannot make the context current without a surface");
        m_renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // These names are not kept: the objects are freed with the context, which nothing here
        // shares. Without a surface there is no default frame buffer to draw into.
        GLuint fbo, rb[2];
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(2, rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return Fail(error, "incomplete frame buffer object");
        return true;
    }

    const std::string& Renderer() const { return m_renderer; }

    // Makes this context current (another renderer may have taken it).
    void MakeCurrent() { eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context); }

private:
    static bool Fail(std::string& error, const char* what) {
        error = what;
        return false;
    }

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    std::string m_renderer;
};

}  // namespace gxtest
#endif
