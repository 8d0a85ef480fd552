/*
 * Talks to the X server through libxcb, found at run time, to set and read the Motif
 * window-manager hints of a top-level window. X() resolves the few xcb functions once and keeps
 * them with the application's X connection. Off X11, or when a symbol is missing, ok() is false
 * and both public functions do nothing. Each call interns the hints atom, then either replaces the
 * property or reads it back. Replies come from libxcb's heap and are released with free.
 */
#include "window_frame.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QWidget>

#include <cstdlib>

namespace {

// libxcb, as the X11 platform plugin has already loaded it: looked up at run
// time, so that nothing is linked for other platforms.
struct Xcb
{
    // Mirrors libxcb's cookie, which carries only the request's sequence number, so it can be
    // passed and returned by value.
    struct Cookie
    {
        unsigned int sequence;
    };
    struct AtomReply
    {
        quint8 responseType, pad0;
        quint16 sequence;
        quint32 length, atom;
    };
    // Laid out as libxcb's get-property reply, 32 bytes, so the fields can be read straight
    // through the returned pointer; valueLen counts items of the reply's format.
    struct PropertyReply
    {
        quint8 responseType, format;
        quint16 sequence;
        quint32 length, type, bytesAfter, valueLen;
        quint8 pad0[12];
    };
    using Connection = void;

    Cookie (*internAtom)(Connection*, quint8, quint16, const char*) = nullptr;
    AtomReply* (*internAtomReply)(Connection*, Cookie, void**) = nullptr;
    Cookie (*changeProperty)(Connection*, quint8, quint32, quint32, quint32, quint8, quint32,
                             const void*) = nullptr;
    Cookie (*getProperty)(Connection*, quint8, quint32, quint32, quint32, quint32,
                          quint32) = nullptr;
    PropertyReply* (*getPropertyReply)(Connection*, Cookie, void**) = nullptr;
    void* (*propertyValue)(const PropertyReply*) = nullptr;
    int (*flush)(Connection*) = nullptr;
    Connection* connection = nullptr;

    bool ok() const
    {
        return connection && internAtom && internAtomReply && changeProperty && getProperty &&
               getPropertyReply && propertyValue && flush;
    }

    quint32 hintsAtom() const
    {
        static const char name[] = "_MOTIF_WM_HINTS";
        // The second argument 0 asks the server to create the atom when it does not exist yet; the
        // length leaves out the terminating null. The reply call waits for the server.
        AtomReply* reply =
            internAtomReply(connection, internAtom(connection, 0, sizeof name - 1, name), nullptr);
        // No reply gives 0, which both callers take as failure.
        const quint32 atom = reply ? reply->atom : 0;
        std::free(reply);
        return atom;
    }
};

template <typename F> void resolve(QLibrary& lib, F& f, const char* name)
{
    f = reinterpret_cast<F>(lib.resolve(name));
}

// Built once, on the first call. QLibrary does not unload the library when `lib` goes out of
// scope, so the resolved pointers stay usable.
const Xcb& X()
{
    static const Xcb xcb = [] {
        Xcb x;
#if QT_CONFIG(xcb)
        auto* native =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!native)
            return x;
        QLibrary lib(QStringLiteral("xcb"), 1);
        if (!lib.load())
            return x;
        resolve(lib, x.internAtom, "xcb_intern_atom");
        resolve(lib, x.internAtomReply, "xcb_intern_atom_reply");
        resolve(lib, x.changeProperty, "xcb_change_property");
        resolve(lib, x.getProperty, "xcb_get_property");
        resolve(lib, x.getPropertyReply, "xcb_get_property_reply");
        resolve(lib, x.propertyValue, "xcb_get_property_value");
        resolve(lib, x.flush, "xcb_flush");
        x.connection = native->connection();
#endif
        return x;
    }();
    return xcb;
}

} // namespace

void AskForNoCaptionButtons(QWidget* window)
{
    const Xcb& x = X();
    if (!x.ok() || !window || !window->isWindow())
        return;
    const quint32 atom = x.hintsAtom();
    if (!atom)
        return;
    using namespace Motif;
    // flags, functions, decorations, input mode, status
    const quint32 hints[5] = {HintsFunctions | HintsDecorations, FuncMove, DecorBorder | DecorTitle,
                              0, 0};
    // Mode 0 replaces the whole property; the type is the hints atom itself, and the data is five
    // 32-bit items.
    constexpr quint8 replace = 0;
    x.changeProperty(x.connection, replace, quint32(window->winId()), atom, atom, 32, 5, hints);
    // Nothing waits for a reply here, so the request is sent out explicitly.
    x.flush(x.connection);
}

std::optional<std::array<quint32, 3>> MotifHintsOf(QWidget* window)
{
    const Xcb& x = X();
    if (!x.ok() || !window)
        return std::nullopt;
    const quint32 atom = x.hintsAtom();
    if (!atom)
        return std::nullopt;
    Xcb::PropertyReply* reply = x.getPropertyReply(
        x.connection, x.getProperty(x.connection, 0, quint32(window->winId()), atom, atom, 0, 5),
        nullptr);
    std::optional<std::array<quint32, 3>> hints;
    // A window without the property gets format 0 and no items, hence the empty result.
    if (reply && reply->format == 32 && reply->valueLen >= 3) {
        const auto* v = static_cast<const quint32*>(x.propertyValue(reply));
        hints = std::array<quint32, 3>{v[0], v[1], v[2]};
    }
    std::free(reply);
    return hints;
}
