/*
 * A movie entity opens a file from the movie resource folder, fits it to the requested rectangle
 * and starts it. Each Update advances the movie and lets the parser continue if it is waiting for
 * the movie's end and the movie has stopped. Draw puts the movie straight onto the target.
 */
#include "entities/MovieEntity.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include "quillane/Movie.h"
#include "services/AudioCheck.h"
#include "services/Game.h"
#include "support/GamePath.h"
#include "support/NHelper.h"

namespace qle {

NMovie::NMovie(Game& owner, const std::wstring& entityName, int32_t entityLayer)
    : NEntity(owner, NTYPE_MOVIE, entityName, entityLayer) {}

NMovie::~NMovie() = default;

bool NMovie::load(const std::wstring& file, float x, float y, float width, float height) {
    auto movie = std::make_shared<Movie>();
    const NovelState* vars = game.SysVars();
    // Resource folder slot 6 gives the folder; without a novel state the folder is "Movies/".
    const std::wstring folder = vars ? vars->resourceFolders[6].first : L"Movies/";
    if (!movie->openFromFile(NHelper::ws2s(GamePath::prefix + folder + file))) return false;
    const sf::Vector2u size = movie->getSize();
    // A width or height of 0 or less takes the movie's own size in that direction.
    const float w = width > 0 ? width : static_cast<float>(size.x);
    const float h = height > 0 ? height : static_cast<float>(size.y);
    movie->fit(x, y, w, h);
    movie->play();
    // The member is replaced only after a successful open, so a failed load keeps any movie the
    // entity already holds.
    m_movie = movie;
    return true;
}

void NMovie::Update() {
    if (m_movie && m_movie->hasAudio()) (void)soundIsOn(); // a device lost meanwhile is reported once
    if (m_movie) {
        m_movie->update();
        const int state = game.ParserLines().currentState();
        // Either movie-wait state of the parser is released once the movie reports that it has
        // stopped.
        if ((state == WAIT_MOVIE_FIN || state == WAIT_MOVIE_FIN_USER_CAN_END) &&
            m_movie->getStatus() == Movie::Stopped)
            game.ParserLines().continueCurrent();
    }
    NEntity::Update();
}

void NMovie::Draw(sf::RenderTarget& target, int) {
    if (m_movie) target.draw(*m_movie); // straight onto the target: no camera, shader or bounding box
}

} // namespace qle
