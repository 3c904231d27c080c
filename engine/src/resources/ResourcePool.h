#pragma once
// Shared textures and fonts. The pool keeps one loaded copy per file and hands out shared references; it
// holds only weak references itself, so a resource dies with its last user and is loaded again on the next
// request. Per resource type it remembers whether the game runs from loose folders or from packages (decided
// by the first successful load) and from then on tries that source first. Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Texture.hpp>

#include "resources/FontCheck.h"
#include "resources/FontMetrics.h"
#include "resources/NStream.h"

namespace qle {

// Holds the stream a resource was loaded from. It is the first base of the pooled types so that it is
// destroyed after the media object, which may still read from the stream while it shuts down.
struct StreamHolder {
    std::shared_ptr<NStream> stream; // empty for loose files
};

class Texture : public StreamHolder, public sf::Texture {
public:
    std::wstring name; // the pool key
};

class Font : public StreamHolder, public sf::Font {
public:
    std::wstring name;                  // the pool key
    FontMetrics metrics;                // advances and kerning for layout
    std::unique_ptr<GlyphCheck> glyphs; // set by the pool when loaded
    // The text as it may be given to the graphics library with this font (see FontCheck.h).
    template <class Text> Text drawableText(const Text& text) const {
        return glyphs ? glyphs->drawable(text) : text;
    }
    template <class Text> bool allDrawable(const Text& text) const {
        return !glyphs || glyphs->allDrawable(text);
    }
};

class ResourcePool {
public:
    // Loads (or shares) the resource at a game path such as "Images/ui/ok.png". alwaysTryFile makes the
    // loose file count even after the type was decided to come from packages. On failure `out` is empty.
    static bool getResource(std::shared_ptr<Texture>& out, const std::wstring& path,
                            bool alwaysTryFile = false);
    static bool getResource(std::shared_ptr<Font>& out, const std::wstring& path, bool alwaysTryFile = false);

    // Drops the caller's reference; the pool entry goes when eraseFromPool is set or nobody else holds it.
    static void rel(std::shared_ptr<Texture>& res, bool eraseFromPool);

    // Forgets every entry of one type (live objects stay valid for their holders).
    template <class T> static void releaseAllResources();
    // Shared references to every live entry of one type: while they are held, the entries stay loaded.
    template <class T> static std::vector<std::shared_ptr<T>> liveResources();
    // Logs the entries of one type in key order.
    template <class T = Texture> static void printPool();

    // Makes the render window's GL context current before textures are made or freed; installed at start-up
    // (without it the pool uses whatever context is current).
    static void setContextActivator(void (*activate)());

    static size_t texturePoolSize();
    static size_t fontPoolSize();

    // The load-method memory of one type (for diagnostics and tests).
    struct LoadMethod {
        bool methodDecided = false;
        bool fromPackages = false;
    };
    template <class T> static LoadMethod loadMethod();
};

template <> void ResourcePool::releaseAllResources<Texture>();
template <> void ResourcePool::releaseAllResources<Font>();
template <> std::vector<std::shared_ptr<Texture>> ResourcePool::liveResources<Texture>();
template <> std::vector<std::shared_ptr<Font>> ResourcePool::liveResources<Font>();
template <> void ResourcePool::printPool<Texture>();
template <> void ResourcePool::printPool<Font>();
template <> ResourcePool::LoadMethod ResourcePool::loadMethod<Texture>();
template <> ResourcePool::LoadMethod ResourcePool::loadMethod<Font>();

// The pool key of a game path: the part after the first slash behind GamePath::prefix
// ("Images/ui/ok.png" -> "ui/ok.png").
std::wstring poolKeyFor(const std::wstring& path);

// True when the file's directory holds an entry of exactly the path's last component, letter case included.
bool fileExistsExactCase(const std::string& path);

} // namespace qle
