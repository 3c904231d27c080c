// A font file loaded through the font pool (the loose file Fonts/fuzz.ttf) and used: glyphs of Latin and
// Japanese letters rasterised at two sizes, measured and drawn.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Text.hpp>

#include "host/Games.h"
#include "FuzzGame.h"
#include "resources/ResourcePool.h"
#include "services/Game.h"

extern "C" bool qlfuzzNeedsDisplay() {
    return true;
}

// The window and the first play start before the first input, outside the time an input may take.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qlfuzz::startPlay(L"fuzz.txt", L"wait\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!qlfuzz::haveDisplay()) return 0;
    qlfuzz::writeGameFile("Fonts/fuzz.ttf", qlfuzz::bytes(data, size));
    std::shared_ptr<qle::Font> font;
    if (qle::ResourcePool::getResource(font, L"Fonts/fuzz.ttf", true)) {
        for (unsigned characterSize : {12u, 40u}) {
            // Every engine text reaches the graphics library checked against its font, as here.
            sf::Text text(font->drawableText(sf::String(L"Wa ygf\u3042\u6f22 \u00e9!")), *font,
                          characterSize);
            // Bold as buttons and bold text boxes draw it (the engine never outlines text).
            if (characterSize == 40u) text.setStyle(sf::Text::Bold);
            (void)text.getGlobalBounds();
            (void)font->metrics.kerning(*font, L'W', L'a', characterSize);
            (void)font->metrics.advance(*font, L' ', characterSize, characterSize == 40u, 0.f);
            (void)font->getLineSpacing(characterSize);
            if (qle::currentGame().pRenderTexture) qle::currentGame().pRenderTexture->draw(text);
        }
        if (qle::currentGame().pRenderTexture) qle::currentGame().pRenderTexture->display();
        font.reset();
    }
    qle::ResourcePool::releaseAllResources<qle::Font>();
    return 0;
}
